// How the readers of Triggers.qvx give up on a file that ends before its
// counts and sizes say: a line saying where, then TriggersFileCut, which the
// load catches to keep the entries read whole. A broken file (a zero or
// over-long string, a broken rigid mesh) is refused by the string and mesh
// readers themselves, with CDException.
#pragma once

struct TriggersFileCut
{
};

[[noreturn]] void CutTriggersFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
