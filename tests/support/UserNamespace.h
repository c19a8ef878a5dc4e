// A user namespace of a test child's own, in which its user keeps its id: where a user who is not
// root mounts a small disk, and where a user outside the namespace has no name.
#pragma once

#include <string>

#include "support/SkipFor.h"

namespace ostrel::test {

// Makes this process a user namespace of its own, with a mount namespace, in which its user and group
// keep their ids and are the only ones mapped, and whose mounts are its own; for a forked child,
// since it cannot be undone. "" when made; else the step that failed and the system's reason, in
// English.
std::string EnterOwnUserNamespace();

// Why no process here can make a user namespace of its own, as a skip's reason, found by trying in a
// child (once per process): the system may forbid it, to root as to any user; "" where it can.
std::string WhyNoOwnUserNamespace();

} // namespace ostrel::test

// Skips the test, saying why, where no user namespace of its own can be made here.
#define OSTREL_NEED_OWN_USER_NAMESPACE() OSTREL_SKIP_FOR(::ostrel::test::WhyNoOwnUserNamespace())
