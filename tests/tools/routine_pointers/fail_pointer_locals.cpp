// Raw pointer locals of a routine used after it has waited.
engine::Routine Chain::DropTail() {
    Node* tail = BodyParts.back().get();
    co_await engine::WaitSeconds{1.f};
    tail->SetActive(false);  // expect-finding tail
}

engine::Routine Chain::Shine() {
    auto* fx = node().GetComponent<engine::ParticleEffect>();
    const auto body = BodyParts[0].get();
    engine::Node* const face = &*m_Face;
    co_await engine::NextFrame{};
    if (fx) fx->Play();                                // expect-finding fx
    body->SetLocalScale(Vector3::one());               // expect-finding body
    engine::Tween::PunchScale(face, {1, 1, 1}, 0.5f);  // expect-finding face
}

engine::Routine Chain::Reach() {
    Node& head = node();
    auto target = &head;
    if (auto* anim = AnimatorOf(target)) {
        co_await engine::WaitSeconds{0.2f};
        anim->SetBool("Open", true);  // expect-finding anim
    }
    head.SetPosition({});  // expect-finding head
}
