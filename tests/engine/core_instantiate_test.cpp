// Instantiate (templates and live nodes, reference remapping) and lookups.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

// One frame at 60 frames a second. The tests in this half use it just to let a frame pass so that
// Start runs; no expectation depends on its length.
constexpr float kFrame = 1.f / 60.f;

// The counters are plain fields, so a copy starts from the numbers its source had at that moment.
// A test that copies a live component has to add those to what it expects.
struct Part : Behaviour<Part> {
    int value = 0;
    int awakes = 0, enables = 0, starts = 0;
    // World position at the moment of Awake, which lets a test tell whether a copy was placed
    // before or after its callbacks ran.
    Vector3 positionAtAwake;
    void Awake() override {
        ++awakes;
        positionAtAwake = node().position();
    }
    void OnEnable() override { ++enables; }
    void Start() override { ++starts; }
};

// Holds references in each shape the tests expect remapping to reach: plain, typed, typed as the
// base class, and inside a vector, an array and an optional. It declares no copy constructor, so
// the implicit one copies the handles member by member.
struct Wiring : Behaviour<Wiring> {
    NodeRef self, child, outside;
    Handle<Part> part, outsidePart;
    Handle<Component> asBase;
    std::vector<NodeRef> list;
    std::array<Handle<Part>, 2> pair;
    std::optional<NodeRef> maybe;
};

// A copy constructor written by hand: its handles are made first and assigned afterwards.
struct HandWritten : Behaviour<HandWritten> {
    NodeRef target;
    std::vector<NodeRef> targets;
    HandWritten() = default;
    HandWritten(const HandWritten& o) : Behaviour<HandWritten>(o) {
        target = o.target;
        // Room is asked for one handle while the fixture supplies two, so the second push_back
        // normally reallocates and the first handle moves to a new address in the middle of the
        // copy. Remapping must still find it there.
        targets.reserve(1);
        for (const NodeRef& t : o.targets) targets.push_back(t);
    }
};

// prefab ─┬─ body (Part) ── tip (Part)
//         └─ tail
struct Fixture {
    World w;
    Node* outside;
    Part* outsidePart;
    Node *prefab, *body, *tip, *tail;

    // The flag changes just the root: a template or a live node. The children are made with
    // CreateNode under that root in both cases, so both variants have the same shape and the same
    // wiring.
    explicit Fixture(bool asTemplate) {
        // Created without a parent, so it never belongs to the copied subtree. References to it
        // are the ones that must come through a copy unchanged.
        outside = w.CreateNode("outside");
        outsidePart = outside->AddComponent<Part>();
        prefab = asTemplate ? w.CreateTemplate("prefab") : w.CreateNode("prefab");
        prefab->tag = "Donut";
        body = w.CreateNode("body", prefab);
        tip = w.CreateNode("tip", body);
        tail = w.CreateNode("tail", prefab);
        body->AddComponent<Part>()->value = 7;
        tip->AddComponent<Part>()->value = 9;
        // The only offset inside the tree. Body stays at the root's position, which the pose test
        // relies on when it compares body's position with the root's.
        tip->SetLocalPosition({0, 2, 0});
        auto* wiring = prefab->AddComponent<Wiring>();
        // The references are set once the whole tree exists, because they point down to
        // descendants, sideways to siblings and out of the tree.
        wiring->self = prefab;
        wiring->child = tip;
        wiring->outside = outside;
        wiring->part = tip->GetComponent<Part>();
        wiring->outsidePart = outsidePart;
        wiring->asBase = Handle<Component>(body->GetComponent<Part>());
        // Internal and external targets are mixed in one container, so each element has to be
        // decided by itself: body and tail are remapped, outside stays.
        wiring->list = {body, outside, tail};
        wiring->pair = {body->GetComponent<Part>(), outsidePart};
        wiring->maybe = tail;
        auto* hand = tail->AddComponent<HandWritten>();
        hand->target = body;
        hand->targets = {tip, outside};
    }
};

// Finds the copied nodes by child index, not by name, so it also relies on the copy keeping
// sibling order: body at 0, tail at 1. A failed ASSERT here leaves only this helper; the calling
// test goes on.
void ExpectWiredIntoCopy(const Fixture& f, Node* copy) {
    Node* body = copy->GetChild(0);
    Node* tip = body->GetChild(0);
    Node* tail = copy->GetChild(1);
    auto* wiring = copy->GetComponent<Wiring>();
    ASSERT_NE(wiring, nullptr);
    EXPECT_EQ(wiring->self.get(), copy);
    EXPECT_EQ(wiring->child.get(), tip);
    EXPECT_EQ(wiring->outside.get(), f.outside) << "references outside the copied subtree stay";
    EXPECT_EQ(wiring->part.get(), tip->GetComponent<Part>());
    EXPECT_EQ(wiring->outsidePart.get(), f.outsidePart);
    EXPECT_EQ(wiring->asBase.get(), body->GetComponent<Part>());
    // The size is asserted before indexing, since reading past the end of a shorter vector would
    // be undefined behaviour instead of a test failure.
    ASSERT_EQ(wiring->list.size(), 3u);
    EXPECT_EQ(wiring->list[0].get(), body);
    EXPECT_EQ(wiring->list[1].get(), f.outside);
    EXPECT_EQ(wiring->list[2].get(), tail);
    EXPECT_EQ(wiring->pair[0].get(), body->GetComponent<Part>());
    EXPECT_EQ(wiring->pair[1].get(), f.outsidePart);
    ASSERT_TRUE(wiring->maybe.has_value());
    EXPECT_EQ(wiring->maybe->get(), tail);
    auto* hand = tail->GetComponent<HandWritten>();
    EXPECT_EQ(hand->target.get(), body);
    ASSERT_EQ(hand->targets.size(), 2u);
    EXPECT_EQ(hand->targets[0].get(), tip);
    EXPECT_EQ(hand->targets[1].get(), f.outside);
    EXPECT_EQ(tip->GetComponent<Part>()->value, 9);
}

// Guards against remapping that writes into the original: after a copy, the source's handles must
// still name the source's own nodes. It samples a plain handle, a list element and the hand-copied
// component.
void ExpectSourceUntouched(const Fixture& f) {
    auto* wiring = f.prefab->GetComponent<Wiring>();
    EXPECT_EQ(wiring->self.get(), f.prefab);
    EXPECT_EQ(wiring->child.get(), f.tip);
    EXPECT_EQ(wiring->list[2].get(), f.tail);
    EXPECT_EQ(f.tail->GetComponent<HandWritten>()->target.get(), f.body);
}

}  // namespace

TEST(CoreInstantiate, InternalReferencesPointIntoTheCopyExternalOnesStay) {
    for (bool asTemplate : {true, false}) {
        SCOPED_TRACE(asTemplate ? "template" : "live node");
        // A new world for each variant, so nothing created in the template pass can influence the
        // live-node pass.
        Fixture f(asTemplate);
        Node* copy = f.w.Instantiate(*f.prefab);
        // Asserted because with copy equal to the source the wiring checks would compare the
        // source with itself and prove nothing.
        ASSERT_NE(copy, f.prefab);
        EXPECT_FALSE(copy->isTemplate());
        EXPECT_EQ(copy->name, "prefab");
        EXPECT_EQ(copy->tag, "Donut");
        EXPECT_EQ(copy->GetChild(0)->GetChild(0)->localPosition(), (Vector3{0, 2, 0}));
        ExpectWiredIntoCopy(f, copy);
        ExpectSourceUntouched(f);
        // A copy of the copy is wired into itself too.
        Node* second = f.w.Instantiate(*copy);
        ExpectWiredIntoCopy(f, second);
        // The first copy served as the source this time, so it is checked again: making the second
        // one must not have redirected its handles.
        ExpectWiredIntoCopy(f, copy);
    }
}

TEST(CoreInstantiate, AwakeAndOnEnableRunBeforeInstantiateReturnsStartNextFrame) {
    Fixture f(true);
    auto* tplPart = f.body->GetComponent<Part>();
    // Two frames are enough for a live component to start, so counters that remain at 0 come from
    // the node being a template and not from too little time.
    f.w.RunFrames(2);
    EXPECT_EQ(tplPart->awakes, 0) << "templates are inert";
    EXPECT_EQ(tplPart->starts, 0);

    Node* copy = f.w.Instantiate(*f.prefab);
    auto* part = copy->GetChild(0)->GetComponent<Part>();
    EXPECT_EQ(part->awakes, 1);
    EXPECT_EQ(part->enables, 1);
    EXPECT_EQ(part->starts, 0);
    // Start is left to the next frame, so code that instantiates can still set up the copy's
    // fields before Start reads them.
    f.w.Frame(kFrame);
    EXPECT_EQ(part->starts, 1);
    EXPECT_EQ(tplPart->awakes, 0);
}

TEST(CoreInstantiate, TemplatesAreInvisibleToLookups) {
    Fixture f(true);
    // Inactive nodes are included on purpose. A null result therefore shows that templates are
    // skipped as such, not merely treated as inactive.
    EXPECT_EQ(f.w.Find("prefab", true), nullptr);
    EXPECT_EQ(f.w.Find("tip", true), nullptr);
    EXPECT_EQ(f.w.FindWithTag("Donut", true), nullptr);
    // Three Parts exist, on outside, body and tip, but the last two sit under the template and
    // must not be listed.
    EXPECT_EQ(f.w.FindObjectsOfType<Part>(true), std::vector<Part*>{f.outsidePart});
    Node* copy = f.w.Instantiate(*f.prefab);
    EXPECT_EQ(f.w.Find("prefab"), copy);
    EXPECT_EQ(f.w.Find("tip"), copy->GetChild(0)->GetChild(0));
    EXPECT_EQ(f.w.FindWithTag("Donut"), copy);
}

TEST(CoreInstantiate, CopyingALiveNodeCopiesItsStateButRunsAwakeAfresh) {
    Fixture f(false);
    auto* src = f.body->GetComponent<Part>();
    // One frame brings the source to awakes 1 and starts 1 before it is copied; the later counts
    // build on these values.
    f.w.Frame(kFrame);
    src->value = 42;
    // Copies a node from the middle of the tree. Its child tip comes along, but its parent prefab
    // does not, so the copy ends up as a root.
    Node* copy = f.w.Instantiate(*f.body);
    auto* part = copy->GetComponent<Part>();
    EXPECT_EQ(part->value, 42);
    EXPECT_EQ(part->awakes, 2) << "a copy of an awoken component counts on from the copied state";
    EXPECT_EQ(part->starts, 1);
    // The counter says 1 because it was copied, yet the component's own started state was not.
    // That is why the next frame calls Start on the copy and raises its count to 2, while the
    // source stays at 1.
    EXPECT_FALSE(part->started());
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->childCount(), 1);
    EXPECT_EQ(f.body->childCount(), 1);
    f.w.Frame(kFrame);
    EXPECT_EQ(part->starts, 2);
    EXPECT_EQ(src->starts, 1);
}

TEST(CoreInstantiate, UnderAParentAndAtAPose) {
    Fixture f(true);
    Node* holder = f.w.CreateNode("holder");
    // The parent is moved away from the origin so that local and world positions differ; at the
    // origin the two kinds of placement could not be told apart.
    holder->SetPosition({10, 0, 0});
    f.prefab->SetLocalPosition({1, 0, 0});

    Node* kept = f.w.Instantiate(*f.prefab, holder);
    EXPECT_EQ(kept->parent(), holder);
    EXPECT_EQ(holder->GetChild(0), kept);
    EXPECT_EQ(kept->localPosition(), (Vector3{1, 0, 0})) << "the local placement is kept";

    // A pose given explicitly is in world space: the copy stands at x 0 although its parent is at
    // x 10, and the template's own offset of 1 is not added.
    Node* placed = f.w.Instantiate(*f.prefab, Vector3{0, 0, 5}, Quaternion{}, holder);
    EXPECT_EQ(placed->parent(), holder);
    EXPECT_EQ(placed->position(), (Vector3{0, 0, 5}));
    EXPECT_EQ(placed->GetChild(0)->GetComponent<Part>()->positionAtAwake, (Vector3{0, 0, 5}))
        << "Awake sees the final pose";

    Node* off = f.w.CreateNode("off");
    off->SetActive(false);
    Node* sleeping = f.w.Instantiate(*f.prefab, off);
    auto* part = sleeping->GetChild(0)->GetComponent<Part>();
    EXPECT_EQ(part->awakes, 0) << "nothing awakes under an inactive parent";
    // Activating the parent delivers the postponed Awake and OnEnable, once each.
    off->SetActive(true);
    EXPECT_EQ(part->awakes, 1);
    EXPECT_EQ(part->enables, 1);
}

TEST(CoreInstantiate, AnInactiveOriginalGivesAnInactiveCopy) {
    Fixture f(true);
    // Only one branch is switched off. The copy must carry that flag for tail and still awaken
    // body in the active branch.
    f.tail->SetActive(false);
    Node* copy = f.w.Instantiate(*f.prefab);
    Node* tail = copy->GetChild(1);
    EXPECT_FALSE(tail->activeSelf());
    EXPECT_EQ(copy->GetChild(0)->GetComponent<Part>()->awakes, 1);
    tail->SetActive(true);
    EXPECT_TRUE(tail->activeInHierarchy());
}

// ---------------------------------------------------------------- lookups

namespace {

struct Coin : Behaviour<Coin> {};
struct Gem : Behaviour<Gem> {};

// Creation order: Coin, Coins, Box(Coin child "Coin"), Hidden(inactive, "Pickup"), Gem
struct Scene {
    World w;
    Node *coin, *coins, *box, *boxCoin, *hidden, *hiddenChild, *gem;
    Scene() {
        coin = w.CreateNode("Coin");
        coin->tag = "Pickup";
        coin->AddComponent<Coin>();
        // Has the tag and the name fragment but no Coin component, so searches by name, tag and
        // type give different results.
        coins = w.CreateNode("Coins");
        coins->tag = "Pickup";
        box = w.CreateNode("Box");
        boxCoin = w.CreateNode("Coin", box);
        boxCoin->tag = "Pickup";
        boxCoin->AddComponent<Coin>();
        hidden = w.CreateNode("HiddenCoin");
        hidden->tag = "Pickup";
        hidden->AddComponent<Coin>();
        hidden->AddComponent<Gem>();
        // Never switched off itself; it is inactive through its parent, which the lookups must
        // treat the same way.
        hiddenChild = w.CreateNode("HiddenChild", hidden);
        hidden->SetActive(false);
        // Created after the inactive node that also holds a Gem, so the first Gem found depends on
        // whether inactive nodes are included.
        gem = w.CreateNode("Gem");
        gem->AddComponent<Gem>();
    }
};

// Turns results into names for readable failures. A null pointer becomes "-", so a lookup that
// found nothing gives {"-"} and stays distinct from an empty list.
std::vector<std::string> Names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n ? n->name : "-");
    return out;
}

// Goes from components to the names of their nodes. Each component is dereferenced, so the vector
// must hold no null pointers.
template <class T>
std::vector<std::string> NodeNames(const std::vector<T*>& comps) {
    std::vector<Node*> nodes;
    for (T* c : comps) nodes.push_back(&c->node());
    return Names(nodes);
}

}  // namespace

TEST(CoreLookups, ByNameTagFragmentAndType) {
    Scene s;
    using Names_ = std::vector<std::string>;
    // One row is one lookup. The flag is kept as data and handed to the lambda, so the same value
    // drives the call and the failure message.
    struct Case {
        const char* what;
        bool includeInactive;
        std::function<Names_(World&, bool)> run;
        Names_ expected;
    };
    const Case cases[] = {
        {"exact name",
         false,
         [](World& w, bool i) { return Names({w.Find("Coin", i)}); },
         {"Coin"}},
        {"exact name is not a prefix",
         false,
         [](World& w, bool i) { return Names({w.Find("Coi", i)}); },
         {"-"}},
        {"inactive by name",
         false,
         [](World& w, bool i) { return Names({w.Find("HiddenCoin", i)}); },
         {"-"}},
        {"inactive by name",
         true,
         [](World& w, bool i) { return Names({w.Find("HiddenCoin", i)}); },
         {"HiddenCoin"}},
        {"child of inactive",
         false,
         [](World& w, bool i) { return Names({w.Find("HiddenChild", i)}); },
         {"-"}},
        {"child of inactive",
         true,
         [](World& w, bool i) { return Names({w.Find("HiddenChild", i)}); },
         {"HiddenChild"}},
        {"first with tag",
         false,
         [](World& w, bool i) { return Names({w.FindWithTag("Pickup", i)}); },
         {"Coin"}},
        {"no such tag",
         true,
         [](World& w, bool i) { return Names({w.FindWithTag("Nope", i)}); },
         {"-"}},
        {"all with tag",
         false,
         [](World& w, bool i) { return Names(w.FindAllWithTag("Pickup", i)); },
         {"Coin", "Coins", "Coin"}},
        {"all with tag",
         true,
         [](World& w, bool i) { return Names(w.FindAllWithTag("Pickup", i)); },
         {"Coin", "Coins", "Coin", "HiddenCoin"}},
        {"name fragment",
         false,
         [](World& w, bool i) { return Names(w.FindAllNameContains("Coin", i)); },
         {"Coin", "Coins", "Coin"}},
        {"name fragment",
         true,
         [](World& w, bool i) { return Names(w.FindAllNameContains("Hidden", i)); },
         {"HiddenCoin", "HiddenChild"}},
        {"first of type",
         false,
         [](World& w, bool i) { return NodeNames(std::vector{w.FindObjectOfType<Gem>(i)}); },
         {"Gem"}},
        {"first of type",
         true,
         [](World& w, bool i) { return NodeNames(std::vector{w.FindObjectOfType<Gem>(i)}); },
         {"HiddenCoin"}},
        {"all of type",
         false,
         [](World& w, bool i) { return NodeNames(w.FindObjectsOfType<Coin>(i)); },
         {"Coin", "Coin"}},
        {"all of type",
         true,
         [](World& w, bool i) { return NodeNames(w.FindObjectsOfType<Coin>(i)); },
         {"Coin", "Coin", "HiddenCoin"}},
    };
    // The rows only read the scene, so they can share one, and their order does not matter.
    for (const Case& k : cases)
        EXPECT_EQ(k.run(s.w, k.includeInactive), k.expected)
            << k.what << (k.includeInactive ? " (inactive too)" : "");
}

TEST(CoreLookups, ChildrenAndComponentsOnANode) {
    Scene s;
    Node* second = s.w.CreateNode("Second", s.box);
    EXPECT_EQ(s.box->GetChild(0), s.boxCoin);
    EXPECT_EQ(s.box->GetChild(1), second);
    // With two children the valid indices are 0 and 1, so 2 and -1 are the nearest values outside
    // on either side.
    EXPECT_THROW(s.box->GetChild(2), std::out_of_range);
    EXPECT_THROW(s.box->GetChild(-1), std::out_of_range);
    EXPECT_EQ(s.box->Find("Second"), second);
    EXPECT_EQ(s.box->Find("Missing"), nullptr);
    // Moving the second child to the front shifts the first one from index 0 to 1.
    second->SetSiblingIndex(0);
    EXPECT_EQ(s.box->GetChild(0), second);
    EXPECT_EQ(s.boxCoin->GetSiblingIndex(), 1);

    EXPECT_NE(s.hidden->GetComponent<Gem>(), nullptr);
    EXPECT_EQ(s.hidden->GetComponent<Gem>(), s.hidden->GetComponents<Gem>().at(0));
    EXPECT_EQ(s.coin->GetComponent<Gem>(), nullptr);
    EXPECT_EQ(s.box->GetComponentInChildren<Coin>(), s.boxCoin->GetComponent<Coin>());
    // The upward search takes no flag here and still finds the Gem on an inactive parent, unlike
    // the downward search below.
    EXPECT_EQ(s.hiddenChild->GetComponentInParent<Gem>(), s.hidden->GetComponent<Gem>());
    // The Coin sits on the starting node itself. That node is inactive, so it is passed over until
    // inactive nodes are asked for, which also shows that the search begins at the node and not at
    // its children.
    EXPECT_EQ(s.hidden->GetComponentInChildren<Coin>(), nullptr);
    EXPECT_EQ(s.hidden->GetComponentInChildren<Coin>(true), s.hidden->GetComponent<Coin>());
}
