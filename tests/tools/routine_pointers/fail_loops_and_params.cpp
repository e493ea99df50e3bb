// Pointers that a wait inside a loop, or the routine's own parameters, keep across the wait.
engine::Routine Chain::Blink(Node* target, const std::string& why) {
    co_await engine::WaitSeconds{0.1f};
    target->SetActive(true);  // expect-finding target
    Log::Info("{}", why);     // expect-finding why
}

engine::Routine Chain::Pulse() {
    SnakeBody* body = BodyOf(m_BodyParts.get());
    for (int i = 0; i < 3; ++i) {
        body->Grow();  // expect-finding body
        co_await engine::WaitSeconds{0.05f};
    }
}

engine::Routine Chain::Drain() {
    Node* n = Find("Drain");
    while (n) co_await engine::WaitUntil{[] { return true; }};  // expect-finding n
}

engine::Routine Chain::Feed() {
    for (NodeRef& customer : Customers) {  // expect-finding range-for
        if (customer) customer->SetActive(true);
        co_await engine::WaitSeconds{0.2f};
    }
}

auto Chain::Later() -> engine::Routine {
    Node* n = Find("Later");
    co_await engine::EndOfFrame{};
    if (n) engine::Destroy(n);  // expect-finding n
}

void Chain::Start() {
    StartRoutine([](Node* n) -> engine::Routine {
        co_await engine::NextFrame{};
        n->SetActive(false);  // expect-finding n
    }(Find("Lambda")));
}

engine::Routine Chain::ClimbAndWait() {
    for (Node* n = &node(); n; n = n->parent()) {  // expect-finding n
        co_await engine::NextFrame{};
    }
    Node *a = Find("a"), *b = Find("b");
    co_await engine::NextFrame{};
    b->SetActive(false);  // expect-finding b
}
