/*
 * Drives web requests through a world stepped by hand, with a responder set by the test to supply
 * the answers. Each request is watched through its handle, and a waiting routine notes the frame
 * in which it resumes. The tests cover addresses refused on the spot, results that arrive once the
 * delay has run, and a handle that outlives its service.
 */
#include <gtest/gtest.h>

#include "engine/services/device.h"
#include "engine/services/web_requests.h"

namespace {

// Waits for a request the way game code does, and notes the frame it resumed in.
class Fetcher : public eng::Component {
    ENG_COMPONENT(Fetcher)
public:
    std::uint64_t resumedAt = 0;
    // The request is taken by value, so it lives in the coroutine's frame and the reference
    // captured below stays valid while the routine is suspended.
    eng::Routine fetch(eng::WebRequest request) {
        auto finished = [&request] { return request.done(); };
        co_await eng::until(finished);
        resumedAt = world().time().frameCount();
    }
};

struct WebRequestsTest : ::testing::Test {
    eng::World world;
    eng::WebRequests* web = world.addSystem(std::make_unique<eng::WebRequests>(0.5f));
    std::vector<std::string> answered;

    void answerPong() {
        web->setResponder([this](std::string url) {
            // Noting the address before answering lets a test tell a request that failed without
            // the responder from one that reached it.
            answered.push_back(url);
            return eng::WebRequests::Result{true, 200, "pong", {}};
        });
    }
};

TEST_F(WebRequestsTest, AnAddressThatIsNotHttpFailsAtOnce) {
    answerPong();
    for (const char* url : {"ftp://example.com/file", "example.com", "", "http:/x", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        eng::WebRequest r = web->get(url);
        EXPECT_TRUE(r.done());
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.error(), "invalid address");
    }
    // One second is twice the fixture's delay, so a bad address queued by mistake would have
    // reached the responder by now.
    world.step(1.f);
    EXPECT_TRUE(answered.empty()) << "the responder never sees an invalid address";
    EXPECT_EQ(web->pendingCount(), 0u);
}

TEST_F(WebRequestsTest, AnHttpRequestCompletesAfterTheDelay) {
    struct Case {
        bool responder;
        eng::Reachability reach;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {false, eng::Reachability::ViaLocalNetwork, false, "no network"},
        {true, eng::Reachability::ViaCarrierData, true, ""},
        {true, eng::Reachability::NotReachable, false, "no network"},
    };
    auto* device = world.addSystem(std::make_unique<eng::Device>());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.responder) + " " + std::to_string(static_cast<int>(c.reach)));
        answered.clear();
        // The cases share one world and service, so the responder left by the case before has to
        // go first.
        web->clearResponder();
        if (c.responder) answerPong();
        device->setReachability(c.reach);
        world.time().setTimeScale(0.f);  // real time: a paused game still hears back

        auto* fetcher = world.createObject("fetch")->addComponent<Fetcher>();
        const std::string url = "https://stats.example.com/ping?v=1";
        eng::WebRequest r = web->get(url);
        fetcher->startRoutine(fetcher->fetch(r));
        const std::uint64_t start = world.time().frameCount();
        // Four steps make 0.4 s, short of the 0.5 s delay; the fifth reaches it.
        for (int i = 0; i < 4; ++i) world.step(0.1f);
        EXPECT_FALSE(r.done());
        world.step(0.1f);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(fetcher->resumedAt, start + 5) << "the waiting routine resumes in the same frame";
        EXPECT_EQ(r.succeeded(), c.ok);
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(r.text(), c.ok ? "pong" : "");
        EXPECT_EQ(r.status(), c.ok ? 200 : 0);
        EXPECT_EQ(answered, c.ok ? std::vector<std::string>{url} : std::vector<std::string>{});
    }
}

TEST_F(WebRequestsTest, ARequestOutlivingTheServiceEndsFailed) {
    eng::WebRequest r;
    {
        // A world of its own, so that the block's end destroys the service while r is still held
        // outside.
        eng::World w;
        auto* local = w.addSystem(std::make_unique<eng::WebRequests>());
        r = local->get("http://example.com");
        EXPECT_FALSE(r.done());
    }
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error(), "aborted");
}

}  // namespace
