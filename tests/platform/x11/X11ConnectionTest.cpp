// The connection a closed window part leaves for the next one: handed on to the same display only,
// and never once its server has gone; a connection whose closing finds its server gone leaves no mark
// on the next one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"
#include "support/XvfbServer.h"
#include "tests/platform/x11/LostServer.h"

namespace {

// A window on the connection shows the server answers it.
bool Works(X11Connection& connection)
{
    auto window = X11Window::Create(connection, X11Window::Form::TopLevel, 0, 0, 0, 30, 20, {});
    if (!window) {
        return false;
    }
    window->Map();
    connection.Sync();
    return !connection.Broken();
}

TEST(X11Connection, AParkedConnectionGoesToTheNextPartOnItsDisplayOnly)
{
    auto& shared = ostrel::test::SharedXvfb();
    ASSERT_TRUE(shared.Running()) << "Xvfb: " << shared.Error();
    ostrel::test::XvfbServer other(320, 240);
    ASSERT_TRUE(other.Running()) << "Xvfb: " << other.Error();

    auto first = X11Connection::Reuse(shared.Display().c_str());
    ASSERT_TRUE(first);
    ASSERT_TRUE(Works(*first));
    const X11Connection* parked = first.get();
    X11Connection::Park(std::move(first));
    auto again = X11Connection::Reuse(shared.Display().c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), parked);
    EXPECT_TRUE(Works(*again));

    X11Connection::Park(std::move(again));
    auto elsewhere = X11Connection::Reuse(other.Display().c_str());
    ASSERT_TRUE(elsewhere);
    // The other server's screen: not the connection to the shared one.
    EXPECT_EQ(elsewhere->ScreenWidth(), 320);
    EXPECT_TRUE(Works(*elsewhere));
}

TEST(X11Connection, AParkedConnectionWhoseServerWentAwayIsNotHandedOut)
{
    ostrel::test::XvfbServer server(320, 240);
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    auto connection = X11Connection::Reuse(server.Display().c_str());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(Works(*connection));
    const int fd = connection->Fd();
    X11Connection::Park(std::move(connection));
    // What the parked connection meets once its server has gone: the other end has hung up. The
    // server itself stays, so that no other test's server takes its display number meanwhile (a
    // stranger's server, ending at any moment, would make the outcome a matter of timing).
    close(lostserver::HoldAtTheFailingWrite(fd));
    auto again = X11Connection::Reuse(server.Display().c_str());
    ASSERT_TRUE(again);
    EXPECT_TRUE(Works(*again));
}

// The closing is what finds the server gone (nothing had told the connection before). A connection
// opened next, which the allocator quite likely places where the closed one was, works.
TEST(X11Connection, AConnectionWhoseClosingFindsItsServerGoneLeavesNoMarkOnTheNext)
{
    auto lost = std::make_unique<ostrel::test::XvfbServer>(160, 120);
    ostrel::test::XvfbServer other(160, 120);
    ASSERT_TRUE(lost->Running()) << "Xvfb: " << lost->Error();
    ASSERT_TRUE(other.Running()) << "Xvfb: " << other.Error();
    auto connection = X11Connection::Open(lost->Display().c_str());
    ASSERT_TRUE(connection);
    lost.reset();
    ASSERT_FALSE(connection->Broken());
    connection.reset();
    auto next = X11Connection::Open(other.Display().c_str());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->Broken());
    EXPECT_TRUE(Works(*next));
}

} // namespace
