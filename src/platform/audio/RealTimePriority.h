// makeThreadRealTime: asks for real-time scheduling (SCHED_FIFO) of one thread of this process,
// first directly (granted where RLIMIT_RTPRIO or the process's rights allow it), then through
// rtkit on the system bus (the desktop's way, for users without those rights). Returns how it
// came out, for the logs and render_clicks: "SCHED_FIFO 4", "SCHED_FIFO 4 through rtkit", or
// "normal: <why not>". Never called on a real-time thread: the rtkit request waits for an
// answer (at most a second).
#pragma once

#include <sys/types.h>

#include <string>

namespace tarn::audio {

std::string makeThreadRealTime(pid_t thread, int priority);

}  // namespace tarn::audio
