// The pages of the championship finale, shown when the last race has just
// been won: the won screen (the driver's gender picks it), the credits, a
// fade to black. Any quit from the frame gate ends them.
#pragma once

#include <functional>

class QV7_MapSystem;

// The pages at the frame time frameMs gives.
void PlayFinalePages(const std::function<float()>& frameMs);
// The same at the session's frame time.
void RunFinaleScreens(QV7_MapSystem& session);
