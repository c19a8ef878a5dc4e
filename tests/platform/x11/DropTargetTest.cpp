// Dropped files: the URI rules (local files only, percent-decoded) and the XDND exchange with a
// second client, taken and refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/x11/DropTarget.h"
#include "platform/x11/ScreenCapture.h"
#include "tests/platform/x11/X11Fixture.h"
#include "tests/platform/x11/XdndTestSource.h"

namespace {

// Checks which dropped URI lists turn into a path and how a drop reaches a window. The first two
// tests call the parsing functions directly with strings and an output path. The rest use a
// fixture that maps a window on one connection and plays the drag source on another; accepted
// drops arrive as FileDrop events collected in a vector, while the outcome returned by the source
// shows the same exchange from the other side. A window has to call AcceptFileDrops before it
// takes a drop.
TEST(DropTargetUriTest, OnlyLocalFilesArePathsAndTheirEscapesAreDecoded)
{
    // The buffer is zeroed and its last byte is kept out of the call, so the name stays terminated
    // even if gethostname cuts it without adding a NUL.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    struct Case {
        std::string uri;
        const char* path; // null: refused
    };
    // Percent escapes may yield bytes that are refused raw: %09 becomes a tab, while a literal tab
    // fails. %00 fails in both forms. The raw NUL case passes its length, 36, because a plain
    // literal would end at the NUL and test only the harmless prefix.
    const Case cases[] = {
        {"file:///home/u/My%20Preset.vlp", "/home/u/My Preset.vlp"},
        {"file://localhost/tmp/a%2Bb%25.vlp", "/tmp/a+b%.vlp"},
        {"FILE:///tmp/x", "/tmp/x"},
        {"file:/tmp/no-authority", "/tmp/no-authority"},
        {"file://" + std::string(host) + "/tmp/here", "/tmp/here"},
        {"file:///tmp/%C3%A9t%C3%A9", "/tmp/\xc3\xa9t\xc3\xa9"},
        {"file://elsewhere.example/tmp/x", nullptr},
        {"http://example.org/a.vlp", nullptr},
        {"smb://server/share/a.vlp", nullptr},
        {"/tmp/plain-path", nullptr},
        {"file:", nullptr},
        {"file://localhost", nullptr},
        {"file:relative/path", nullptr},
        {"file:///tmp/bad%zzescape", nullptr},
        {"file:///tmp/short%4", nullptr},
        {"file:///tmp/nul%00byte", nullptr},
        // Raw control bytes belong in no URI: a NUL would cut the path to a name the source never gave.
        {std::string("file:///x/safe.vlp\0/../../etc/passwd", 36), nullptr},
        {"file:///tmp/tab\there", nullptr},
        {"file:///tmp/cr\rhere", nullptr},
        {"file:///tmp/lf\nhere", nullptr},
        {"file:///tmp/esc\x1b[31m", nullptr},
        {"file:///tmp/del\x7f", nullptr},
        {"file:///tmp/\x1f", nullptr},
        {"file:///tmp/space ok", "/tmp/space ok"},
        {"file:///tmp/%09escaped-tab", "/tmp/\tescaped-tab"},
    };
    for (const Case& c : cases) {
        // A marker value shows that a refused URI leaves the output as it was, and not merely that
        // the function returns false.
        std::string path = "untouched";
        EXPECT_EQ(LocalFileOfUri(c.uri, &path), c.path != nullptr) << c.uri;
        EXPECT_EQ(path, c.path ? c.path : "untouched") << c.uri;
    }
}

TEST(DropTargetUriTest, TheFirstEntryOfAListCountsCommentsAside)
{
    std::string path;
    // The comment line is skipped, then the first file wins and the second is ignored.
    EXPECT_TRUE(FirstLocalFile("# from a file manager\r\nfile:///a/one\r\nfile:///a/two\r\n", &path));
    EXPECT_EQ(path, "/a/one");
    EXPECT_TRUE(FirstLocalFile("file:///b/only", &path));
    EXPECT_EQ(path, "/b/only");
    // The first entry decides: a remote first file refuses the drop.
    EXPECT_FALSE(FirstLocalFile("http://example.org/x\nfile:///c/local\n", &path));
    EXPECT_FALSE(FirstLocalFile("", &path));
    EXPECT_FALSE(FirstLocalFile("# nothing\r\n\r\n", &path));
    EXPECT_FALSE(
        FirstLocalFile(std::string("file:///x/safe.vlp\0/../../etc/passwd\r\nfile:///y\r\n", 42), &path));
    // The refusals above must not have written to the path, so it still holds the result of the
    // last success.
    EXPECT_EQ(path, "/b/only");
}

class DropTargetTest : public X11Fixture {
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on to use a connection that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        window = X11Window::Create(*connection, X11Window::Form::TopLevel, 0, kHostX, kHostY, 200, 100,
                                   [this](const WindowEvent& e) {
                                       // Other window events also come through this callback; only
                                       // file drops are kept, so the tests can count them exactly.
                                       if (e.kind == WindowEvent::Kind::FileDrop) {
                                           drops.push_back(e);
                                       }
                                   });
        ASSERT_TRUE(window);
        window->Map();
        Settle();
    }

    // Takes window coordinates and adds the host origin, since the source works in root
    // coordinates. Settle is handed over as a callback so that the source can let pending events
    // be handled between its steps. Each call uses a new source, so no drag state carries over
    // from one drop to the next.
    XdndTestSource::Outcome DropAt(int x, int y, const std::vector<std::string>& types,
                                   const std::string& data)
    {
        XdndTestSource source(*hostConnection);
        return source.Drop(window->Id(), kHostX + x, kHostY + y, types, data, [this] { Settle(); });
    }

    std::unique_ptr<X11Window> window;
    std::vector<WindowEvent> drops;
};

TEST_F(DropTargetTest, AWindowTakesDropsOnlyOnceItAsks)
{
    const auto before = DropAt(10, 10, {"text/uri-list"}, "file:///tmp/a\r\n");
    EXPECT_FALSE(before.aware);
    EXPECT_FALSE(before.statusSeen);
    EXPECT_TRUE(drops.empty());

    window->AcceptFileDrops();
    const auto after = DropAt(30, 40, {"text/uri-list"}, "file:///tmp/with%20space.vlp\r\nfile:///tmp/b\r\n");
    EXPECT_TRUE(after.aware);
    EXPECT_TRUE(after.statusAccepts);
    // Atoms belong to the server, not to a connection, so one interned by the source's connection
    // can be compared with what the target sent.
    EXPECT_EQ(after.statusAction, hostConnection->Atom("XdndActionCopy"));
    EXPECT_EQ(after.requestedType, "text/uri-list");
    EXPECT_TRUE(after.finished);
    EXPECT_TRUE(after.finishedAccepted);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].path, "/tmp/with space.vlp");
    // The event reports the position inside the window, 30 and 40, with the host origin that
    // DropAt added taken off again.
    EXPECT_EQ(drops[0].x, 30);
    EXPECT_EQ(drops[0].y, 40);
}

TEST_F(DropTargetTest, MoreThanThreeTypesAreReadFromTheSourcesList)
{
    // An XDND enter message has room for three types, and longer offers go into a property on the
    // source window. The file list is fourth here, so a target that looked only at the message
    // would refuse the drop.
    window->AcceptFileDrops();
    const auto outcome =
        DropAt(5, 6, {"text/plain", "UTF8_STRING", "STRING", "text/uri-list"}, "file:///srv/x.vlp\n");
    EXPECT_TRUE(outcome.statusAccepts);
    EXPECT_TRUE(outcome.finishedAccepted);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].path, "/srv/x.vlp");
}

// The target reads at most 4 MiB of a list: a list of that size is taken, a longer one is refused
// whole (its first line cut to the limit would name a file the source never named) and its
// property does not stay behind on the window.
TEST_F(DropTargetTest, AListLongerThanTheReadLimitIsRefusedWhole)
{
    constexpr std::size_t kLimit = std::size_t(1) << 22;
    const std::string start = "file:///tmp/";
    window->AcceptFileDrops();
    // The prefix is 12 bytes and the line end 2, so 4194304 - 14 = 4194290 letters fill the list
    // exactly to the limit.
    const std::string whole = start + std::string(kLimit - start.size() - 2, 'q') + "\r\n";
    ASSERT_EQ(whole.size(), kLimit);
    const auto taken = DropAt(10, 10, {"text/uri-list"}, whole);
    EXPECT_TRUE(taken.finishedAccepted);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].path, "/tmp/" + std::string(kLimit - start.size() - 2, 'q'));

    // Two bytes over the limit: only the line end lies beyond it, so the first 4194304 bytes alone
    // would look like a complete, valid entry. The target has to notice that more data remains.
    const std::string longer = start + std::string(kLimit - start.size(), 'q') + "\r\n";
    const auto refused = DropAt(10, 10, {"text/uri-list"}, longer);
    // The size is not known from the offer, so the refusal comes only after the data was
    // requested, and the source must still be told that the exchange has finished.
    EXPECT_TRUE(refused.dataRequested);
    EXPECT_TRUE(refused.finished);
    EXPECT_FALSE(refused.finishedAccepted);
    EXPECT_EQ(drops.size(), 1u);
    Display* d = static_cast<Display*>(hostConnection->XDisplay());
    int count = 0;
    Atom* properties = XListProperties(d, window->Id(), &count);
    const Atom dropProperty = Atom(hostConnection->Atom("_OSTREL_DROP"));
    // XListProperties returns null with a count of 0 when the window has no properties; the range
    // is then empty and the count is 0.
    EXPECT_EQ(std::count(properties, properties + count, dropProperty), 0);
    if (properties) {
        XFree(properties);
    }
}

TEST_F(DropTargetTest, OffersWithoutFilesAndRemoteFilesAreRefused)
{
    window->AcceptFileDrops();
    // The data would be a valid file URI, but the offered types decide: without text/uri-list the
    // target refuses in its status and never asks for the data.
    const auto text = DropAt(10, 10, {"text/plain", "UTF8_STRING"}, "file:///tmp/a");
    EXPECT_TRUE(text.statusSeen);
    EXPECT_FALSE(text.statusAccepts);
    EXPECT_EQ(text.statusAction, 0u);
    EXPECT_FALSE(text.dataRequested);
    EXPECT_TRUE(text.finished);
    EXPECT_FALSE(text.finishedAccepted);

    // Here the type is fine, so the status accepts. Only the content shows that the file is
    // remote, and the refusal comes in the finished message.
    const auto remote = DropAt(10, 10, {"text/uri-list"}, "sftp://host/tmp/a\r\n");
    EXPECT_TRUE(remote.statusAccepts);
    EXPECT_TRUE(remote.dataRequested);
    EXPECT_TRUE(remote.finished);
    EXPECT_FALSE(remote.finishedAccepted);
    EXPECT_TRUE(drops.empty());
}

} // namespace
