// House-ad placements with their holders: Left and Right show the two real
// pictures with their addresses, Random pairs a picture with its address,
// missing images go transparent, the tap opens only web and store addresses,
// and downloads of a texture from a local server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/device/application.h"
#include "kits/backend/backend.h"
#include "services/ad_controller.h"
#include "services/ad_place_holder_tzr.h"
#include "services/house_ad_download.h"
#include "services/house_ad_images.h"
#include "services/portraite_ad_placement_tzr.h"
#include "tests/support/house_ad_pictures.h"
#include "tests/support/engine_test.h"

namespace {

using C = AdController;

using Type = AdPlacementType_Tzr;

// Two fixtures split the work: this one builds house-ad parts in a scene and taps them, the second
// downloads textures from a real HTTP server on the loopback address. In the scene tests the
// controller's static images and addresses are set first, a part is then enabled so that it picks
// its picture and link, and a tap ends in a list instead of a browser. The order counts, because
// an enabled part does not notice images that become ready later until it is refreshed. The
// download tests start a request, step frames until it completes and look at the result.
class HouseAdPlacements : public testing_support::EngineTest {
protected:
    HouseAdPlacements() {
        // Stands in for the platform's opener: it records the address and reports success, so no
        // test opens a real page.
        engine::Application::setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The opener captured this fixture, so it has to be removed before the fixture is gone.
    ~HouseAdPlacements() override { engine::Application::setUrlOpener(nullptr); }

    /// Both images built from real pictures, both addresses set.
    void imagesReady() {
        kits::backend::BackendSetup setup;
        setup.defaults = {{"StrImg1", test_pictures::png3x2()}, {"StrImg2", test_pictures::jpeg5x4()}};
        kits::backend::Backend::configure(std::move(setup));
        engine::GameObject& manager = engine::GameObject::create("AdManager");
        manager.setActive(false);
        C::instance = &manager.addComponent<AdController>();
        C::createSprites();
        // Image two is built half a second after createSprites(), and 0.6 s is enough to pass
        // that.
        advance(0.6);
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(C::StrImgSprite1.get() && C::StrImgSprite2.get());
        C::LP_AdPlacement_ClickTo = std::string("https://left.example/offer");
        C::RP_AdPlacement_ClickTo = std::string("market://details?id=right.game");
    }

    // Plain pointers into the tree below root, usable for as long as root exists.
    struct Placed {
        engine::GameObject* root;
        PortraiteAdPlacement_Tzr* placement;
        engine::Image* img;
        engine::Image* img2;
    };
    /// A page part as the scene holds it: the holder on the root, the
    /// placement with its picture and companion below it; `holderFirst` picks
    /// which of the two the engine enables first.
    Placed place(Type type, bool holderFirst = true, bool active = true) {
        engine::GameObject& root = engine::GameObject::create("HouseAd");
        // Kept inactive while it is put together, so nothing is enabled before the type, images
        // and holder link are set.
        root.setActive(false);
        AdPlaceHolder_Tzr* holder = nullptr;
        if (holderFirst) holder = &root.addComponent<AdPlaceHolder_Tzr>();
        engine::GameObject& pic = engine::GameObject::create("Img", &root.transform());
        auto& img = pic.addComponent<engine::Image>();
        engine::GameObject& frame = engine::GameObject::create("Img2", &root.transform());
        auto& img2 = frame.addComponent<engine::Image>();
        // The order is chosen by place in the tree: the component on the root is enabled before
        // the one on its child. With holderFirst false the two trade objects, placement on the
        // root and holder on the picture.
        auto& placement = (holderFirst ? pic : root).addComponent<PortraiteAdPlacement_Tzr>();
        if (!holderFirst) holder = &pic.addComponent<AdPlaceHolder_Tzr>();
        placement.thisAdType = type;
        placement.setImages(&img, &img2);
        holder->myAdPlacement = &placement;
        // With active false the caller can still change the parts, such as giving the image a
        // sprite, before the first enabling.
        if (active) root.setActive(true);
        return {&root, &placement, &img, &img2};
    }
    std::vector<std::string> opened;
};

TEST_F(HouseAdPlacements, LeftAndRightShowTheirPictureAndOpenTheirAddress) {
    imagesReady();
    struct Case {
        Type type;
        bool holderFirst;
        int width, height;
        const char* address;
    };
    // Each type runs in both enabling orders with the same expected result, so neither component
    // may depend on the other having gone first. The sizes identify the source: 3 by 2 is image
    // one, 5 by 4 is image two.
    const Case cases[] = {
        {Type::Left, true, 3, 2, "https://left.example/offer"},
        {Type::Left, false, 3, 2, "https://left.example/offer"},
        {Type::Right, true, 5, 4, "market://details?id=right.game"},
        {Type::Right, false, 5, 4, "market://details?id=right.game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + (c.holderFirst ? " holder first" : " placement first"));
        opened.clear();
        Placed p = place(c.type, c.holderFirst);
        ASSERT_TRUE(p.img->sprite);
        EXPECT_EQ(p.img->sprite, c.type == Type::Left ? C::StrImgSprite1.get() : C::StrImgSprite2.get());
        EXPECT_EQ(p.img->sprite->texture()->width(), c.width);
        EXPECT_EQ(p.img->sprite->texture()->height(), c.height);
        EXPECT_TRUE(p.img->preserveAspect);
        EXPECT_FLOAT_EQ(p.img->color.a, 1);
        EXPECT_FLOAT_EQ(p.img2->color.a, 1);
        EXPECT_EQ(p.placement->linkTo, c.address);
        p.placement->onImageClick();
        // Comparing the whole list also proves that one tap opens one address and no more.
        EXPECT_EQ(opened, std::vector<std::string>{c.address});
    }
}

TEST_F(HouseAdPlacements, RandomPairsEachPictureWithItsAddressAndDrawsAtEveryEnabling) {
    imagesReady();
    // A fixed seed makes the 40 draws the same in every run, so the check that both pairs come up
    // cannot fail by chance.
    engine::Random::seed(11);
    Placed p = place(Type::Random);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(p.img->sprite);
        // The picture on show decides which address is expected, so a picture paired with the
        // other one's link fails whichever way the draw went.
        bool left = p.img->sprite == C::StrImgSprite1.get();
        EXPECT_TRUE(left || p.img->sprite == C::StrImgSprite2.get());
        EXPECT_EQ(p.placement->linkTo, left ? *C::LP_AdPlacement_ClickTo : *C::RP_AdPlacement_ClickTo);
        EXPECT_FLOAT_EQ(p.img2->color.a, 1);
        seen.insert(p.placement->linkTo);
        // Going off and on again is what triggers the next draw.
        p.root->setActive(false);
        p.root->setActive(true);
    }
    EXPECT_EQ(seen.size(), 2u) << "both pairs come up over 40 enablings";
    // The placement's own refresh leaves a Random picture alone.
    auto shown = p.img->sprite;
    p.placement->refreshAds();
    EXPECT_EQ(p.img->sprite, shown);
}

TEST_F(HouseAdPlacements, WithoutImagesPlacementsGoTransparentAndKeepTheirSprite) {
    C::LP_AdPlacement_ClickTo = std::string("https://left.example/offer");
    auto sceneSprite = engine::Sprite::whole(std::make_shared<engine::Texture2D>(2, 2), "frame");
    for (Type type : {Type::Left, Type::Right, Type::Random}) {
        SCOPED_TRACE(int(type));
        opened.clear();
        // Created inactive so that the scene's sprite is in place before the first enabling, which
        // must leave it there and only set both alphas to 0.
        Placed p = place(type, true, false);
        p.img->sprite = sceneSprite;
        p.root->setActive(true);
        EXPECT_EQ(p.img->sprite, sceneSprite);
        EXPECT_FLOAT_EQ(p.img->color.a, 0);
        EXPECT_FLOAT_EQ(p.img2->color.a, 0);
        // The tap looks at the sprite, not at the transparency.
        p.placement->onImageClick();
        // The expected count follows the link the placement really holds, since only the left
        // address is set in this test and the link differs by type.
        EXPECT_EQ(opened.size(), p.placement->linkTo.empty() ? 0u : 1u);
    }

    opened.clear();
    // The opposite case: there is an address but no sprite. A tap needs both.
    Placed bare = place(Type::Left);
    ASSERT_FALSE(bare.img->sprite);
    ASSERT_FALSE(bare.placement->linkTo.empty());
    bare.placement->onImageClick();
    EXPECT_TRUE(opened.empty()) << "no sprite: nothing opens";
}

TEST_F(HouseAdPlacements, AnEnabledPlacementPicksTheImageUpOnlyWhenRefreshed) {
    Placed p = place(Type::Left);
    EXPECT_FLOAT_EQ(p.img->color.a, 0);
    // The images arrive after the placement was enabled, and the sprite stays unset until the
    // refresh below.
    imagesReady();
    EXPECT_FALSE(p.img->sprite);
    AdPlaceHolder_Tzr* holder = p.root->getComponent<AdPlaceHolder_Tzr>();
    // Called by name through the holder, which passes the refresh on to its placement.
    ASSERT_TRUE(holder->callOperation("refreshAds"));
    EXPECT_EQ(p.img->sprite, C::StrImgSprite1.get());
    EXPECT_FLOAT_EQ(p.img2->color.a, 1);
}

TEST_F(HouseAdPlacements, TheTapOpensOnlyWebAndStoreAddresses) {
    imagesReady();
    struct Case {
        std::string link;
        bool opens;
        // Stays empty for addresses that open and for the empty link, which is ignored without a
        // refusal; linkRefusal() returns the same empty text for them.
        const char* why = "";  // the end of the refusal line
    };
    const char* scheme = "only http, https and market addresses open";
    const char* spaces = "an address with white space or control characters does not open";
    const Case cases[] = {
        {"", false},
        {"http://example.com/a", true},
        {"https://example.com/a?b=c&d", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=com.x", true},
        {"file:///etc/passwd", false, scheme},
        {"javascript:alert(1)", false, scheme},
        {"intent://x#Intent;end", false, scheme},
        {"ftp://example.com", false, scheme},
        {"-https://example.com", false, scheme},
        {"example.com", false, scheme},
        {"https://example.com/a b", false, spaces},
        {"https://example.com/\n--flag", false, spaces},
        {"file:///a b", false, scheme},
    };
    Placed p = place(Type::Left);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        log.clear();
        p.placement->linkTo = c.link;
        p.placement->onImageClick();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0], c.link) << "passed on unchanged";
        }
        // An empty link neither opens nor logs, so it is kept apart from a refusal.
        const bool refused = !c.opens && !c.link.empty();
        EXPECT_EQ(PortraiteAdPlacement_Tzr::linkRefusal(c.link), c.why);
        EXPECT_EQ(log.count("House ad: not opening"), refused ? 1 : 0);
        if (refused) {
            // The quote and colon close the address in the log line, so this ties the reason to
            // the text right behind it.
            EXPECT_TRUE(log.contains(engine::LogLevel::Error, std::string("': ") + c.why));
        }
        // The refusal line quotes the address, and one row has a line break in it, so each logged
        // line is searched for a raw one.
        for (const auto& line : log.lines())
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << "an address cannot start a line of its own";
    }
}

// ---- downloads -------------------------------------------------------------

int closedPort() {
    // Finds a port on which a connection will be refused: bind to a free one, read its number,
    // then close the socket.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname then tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // nothing listens there now
    // The address holds the port in network byte order, while the URL needs the ordinary number.
    return ntohs(addr.sin_port);
}

// Runs an HTTP server on its own thread for the length of each test. The handlers are registered
// before it listens, and the constructor returns only once it is running, so a test can send a
// request at once.
class RemoteTextures : public testing_support::EngineTest {
protected:
    RemoteTextures() {
        std::vector<std::uint8_t> png;
        house_ad::decodeBase64(test_pictures::png3x2(), png, reason);
        // The picture is captured by value, because png is local to the constructor and the
        // handler runs later on the server's side.
        server.Get("/picture.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a picture", "text/plain");
        });
        server.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            auto big = test_pictures::oversizedPngBytes();
            res.set_content(std::string(big.begin(), big.end()), "image/png");
        });
        // Answers only when the test lets it: a server that never answers in time.
        server.Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(gate);
            // The condition is checked before sleeping and after each wake-up, so a release that
            // came first, or a wake-up without one, does no harm.
            opened.wait(lock, [this] { return released; });
            res.set_content("late", "text/plain");
        });
        // Binding comes before listening so that the port is known here, in time for url() and
        // without asking the server thread.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
        kits::backend::BackendSetup setup;
        setup.fetchTimeoutSeconds = 5;
        kits::backend::Backend::configure(std::move(setup));
    }
    ~RemoteTextures() override {
        {
            // The flag changes under the lock, so a handler between its check and its sleep cannot
            // miss the release. Releasing has to come before stop() and join(): a handler still
            // waiting would keep the server from finishing, and the join would hang.
            std::lock_guard lock(gate);
            released = true;
        }
        opened.notify_all();
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    std::mutex gate;
    std::condition_variable opened;
    // Guarded by gate, as the server's handlers read it while the test's thread sets it.
    bool released = false;
    std::thread thread;
    int port = 0;
    std::string reason;
};

TEST_F(RemoteTextures, AnswersWithTheTextureOrNone) {
    struct Case {
        std::string url;
        bool texture;
        const char* errorLine;  // nullptr: none
    };
    // A missing page and a refused connection end quietly with no texture. An answer that arrives
    // but is no usable picture, or is too large a one, also gives no texture but writes an error
    // line.
    const Case cases[] = {
        {url("/picture.png"), true, nullptr},
        {url("/missing.png"), false, nullptr},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/picture.png", false, nullptr},
        {url("/text"), false, "GetRemoteTexture"},
        {url("/huge.png"), false, "over the limit of 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.clear();
        auto result = PortraiteAdPlacement_Tzr::GetRemoteTexture(c.url);
        EXPECT_FALSE(result.IsCompleted()) << "the frame is never blocked";
        // The routine polls every 33 ms, about two frames, so ten frames leave room for around
        // five polls while still putting an end to a stuck download.
        for (int i = 0; i < 10 && !result.IsCompleted(); ++i) step();
        ASSERT_TRUE(result.IsCompleted());
        EXPECT_FALSE(result.IsFaulted());
        auto texture = result.Result();
        EXPECT_EQ(static_cast<bool>(texture), c.texture);
        if (texture) {
            EXPECT_EQ(texture->width(), 3);
            EXPECT_EQ(texture->getPixel(1, 1), test_pictures::png3x2Pixel(1, 1));
        }
        if (c.errorLine) EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.errorLine));
        else EXPECT_FALSE(log.contains(engine::LogLevel::Error, "GetRemoteTexture"));
    }
}

TEST_F(RemoteTextures, ADownloadStopsAtItsSizeLimitAndItsTimeOut) {
    struct Case {
        std::string url;
        double timeoutSeconds;
        std::size_t sizeLimit;
        const char* error;
    };
    // Each failing row breaks one limit and keeps the others wide: a cap of 16 bytes that the
    // picture exceeds, 0.2 s against a handler that waits for the test's release, and a page that
    // does not exist.
    const Case cases[] = {
        {url("/picture.png"), 5, 1 << 20, nullptr},
        {url("/picture.png"), 5, 16, "is larger than 16 bytes"},
        {url("/slow.png"), 0.2, 1 << 20, "did not answer"},
        {url("/missing.png"), 5, 1 << 20, "answered HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Called directly, so it returns the finished result on this thread, with no frames to
        // step.
        house_ad::Fetched fetched = house_ad::fetch(c.url, c.timeoutSeconds, c.sizeLimit);
        EXPECT_EQ(fetched.ok, c.error == nullptr) << fetched.error;
        if (c.error) {
            EXPECT_NE(fetched.error.find(c.error), std::string::npos) << fetched.error;
            EXPECT_TRUE(fetched.body.empty()) << "nothing of a refused answer is kept";
        }
    }
}

TEST_F(RemoteTextures, PollsEvery33MillisecondsOfUnscaledTime) {
    // Stops game time, so any progress below comes from unscaled time.
    world().setTimeScale(0);
    auto result = PortraiteAdPlacement_Tzr::GetRemoteTexture(url("/picture.png"));
    step(1, 0.02);  // the answer is in; the routine still waits out its 33 ms
    EXPECT_FALSE(result.IsCompleted());
    // The two steps add up to 0.04 s, past the 33 ms at which the first, at 0.02 s, had not yet
    // arrived.
    step(1, 0.02);
    EXPECT_TRUE(result.IsCompleted()) << "unscaled time runs while the game is paused";
    EXPECT_TRUE(result.Result());
}

TEST_F(RemoteTextures, AddressesThatAreNotWebAddressesFail) {
    // The last row has an accepted scheme but a space in the host, and is refused with the same
    // message as the others.
    for (const std::string bad : {"file:///etc/passwd", "ftp://127.0.0.1/x", "", "no address", "http://a b"}) {
        SCOPED_TRACE(bad);
        auto result = PortraiteAdPlacement_Tzr::GetRemoteTexture(bad);
        // Complete without a single step, since the address is judged before a download starts.
        // This is also the case that faults, where a download that fails completes unfaulted with
        // no texture.
        ASSERT_TRUE(result.IsCompleted());
        EXPECT_TRUE(result.IsFaulted());
        EXPECT_NE(result.Error().find("only http and https"), std::string::npos) << result.Error();
    }
}

}  // namespace
