// The language server: the protocol on two descriptors until the client ends it.
#pragma once

// Serve the client on in_fd and out_fd with the settings now in force as the
// base of every document's; the exit status (0 after shutdown and exit, 1 when
// the client ended without shutdown or the stream could not be read).
int run_language_server(int in_fd, int out_fd);
