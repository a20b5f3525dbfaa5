// The last key of a failed run: "Hit any key to return to system" waits for it on the terminal.
#pragma once

namespace platform {

// After a short pause, drops the keys typed ahead and waits for one key on the terminal of
// standard input, without echo; the rest of a key's sequence is dropped too. Returns at once
// when standard input is no terminal, when it ends, or when a stop signal arrives.
void wait_for_any_key(int pause_ms);

// Sleeps for the pause; a stop signal ends it early (the wait that follows sees the stop).
void pause_for(int ms);

}  // namespace platform
