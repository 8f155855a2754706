#pragma once
// Ports of 127.0.0.1 for the servers the tests start: a free one, and
// whether one takes connections yet.

#include <netinet/in.h>

namespace zizivi::testing {

sockaddr_in LoopbackAddress(int port);

// A port of 127.0.0.1 nobody listens on now: the kernel's pick for a
// socket bound to 0.
int FreeLoopbackPort();

// Whether something listens on the port and accepts a connection.
bool TakesConnections(int port);

}  // namespace zizivi::testing
