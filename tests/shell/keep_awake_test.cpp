#include <gtest/gtest.h>

#include <map>

#include "shell/keep_awake.h"

namespace lumora {
namespace {

// A power service that grants numbered tokens, can refuse a kind, and records what is given back.
class FakeInhibitor : public PowerInhibitor {
public:
    std::map<InhibitKind, bool> refuse;
    std::vector<std::pair<InhibitKind, std::uint64_t>> granted, released;

    std::optional<std::uint64_t> Inhibit(InhibitKind kind, const std::string&, const std::string&) override {
        if (refuse[kind]) return std::nullopt;
        granted.emplace_back(kind, 100 + granted.size());
        return granted.back().second;
    }
    void Release(InhibitKind kind, std::uint64_t token) override { released.emplace_back(kind, token); }
};

TEST(KeepAwake, HoldsBothKindsOnceAndGivesThemBackLastFirstOnce) {
    FakeInhibitor service;
    {
        KeepAwake awake(service);
        awake.Begin("Zentrivo", "run");
        awake.Begin("Zentrivo", "run");
        ASSERT_EQ(service.granted.size(), 2u);
        EXPECT_TRUE(awake.Holds(InhibitKind::Display));
        EXPECT_TRUE(awake.Holds(InhibitKind::IdleSleep));
        awake.End();
        EXPECT_FALSE(awake.Holds(InhibitKind::Display));
        const decltype(service.released) expected{{InhibitKind::IdleSleep, 101}, {InhibitKind::Display, 100}};
        EXPECT_EQ(service.released, expected);
    }
    EXPECT_EQ(service.released.size(), 2u);  // the destructor had nothing left to give back
}

TEST(KeepAwake, ARefusedKindIsNeitherHeldNorReleased) {
    FakeInhibitor service;
    service.refuse[InhibitKind::Display] = true;
    {
        KeepAwake awake(service);
        awake.Begin("Zentrivo", "run");
        EXPECT_FALSE(awake.Holds(InhibitKind::Display));
        EXPECT_TRUE(awake.Holds(InhibitKind::IdleSleep));
        // The service came up later: the next Begin asks for what is missing only.
        service.refuse[InhibitKind::Display] = false;
        awake.Begin("Zentrivo", "run");
        EXPECT_TRUE(awake.Holds(InhibitKind::Display));
        EXPECT_EQ(service.granted.size(), 2u);
    }
    const decltype(service.released) expected{{InhibitKind::Display, 101}, {InhibitKind::IdleSleep, 100}};
    EXPECT_EQ(service.released, expected);
}

}  // namespace
}  // namespace lumora
