// The ranking rule, the table order, prizes, time texts and best times.
#include "race/session/RaceResults.h"

#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Distances are compared as exact floats, so a tie needs identical values. Example: 3 laps against
// 2 gives -1 whatever the checkpoints are.
int RaceResults::CompareResultRows(const ResultRow& a, const ResultRow& b)
{
    if (a.laps != b.laps)
        return a.laps > b.laps ? -1 : 1;
    if (a.checkpoints != b.checkpoints)
        return a.checkpoints > b.checkpoints ? -1 : 1;
    if (a.distance != b.distance)
        return a.distance < b.distance ? -1 : 1;
    return 0;
}

void RaceResults::SortResultRows(ResultRow* rows)
{
    // Only rows 0 to 5 are ordered; rows 6 and 7 of the eight stay where they are.
    std::stable_sort(rows, rows + kSortedRows,
                     [](const ResultRow& a, const ResultRow& b) { return CompareResultRows(a, b) < 0; });
}

ResultRow RaceResults::RowOf(const QV7_Buggy& racer, const std::string& name, int32_t items)
{
    ResultRow row;
    row.laps = racer.lapCounter;
    row.checkpoints = racer.checkpointsPassed;
    row.distance = racer.distanceToNext;
    row.bestLap = int32_t(racer.bestLap);
    row.items = items;
    // Profile names are longer than the table's column: cut, never overrun.
    std::snprintf(row.name, sizeof row.name, "%s", name.c_str());
    return row;
}

int RaceResults::RacePosition(const QV7_Collection<QV7_Buggy>& racers, int index)
{
    // An index outside the collection gives 0, not a place.
    if (index < 0 || index >= racers.count)
        return 0;
    // Name and items play no part in the ranking, so empty ones are enough here.
    const ResultRow self = RowOf(*racers.items[index], "", 0);
    int position = 1;
    for (int k = 0; k < racers.count; ++k)
        if (k != index && CompareResultRows(RowOf(*racers.items[k], "", 0), self) < 0)
            ++position;
    return position;
}

int RaceResults::PlayerPosition(const QV7_Collection<QV7_Buggy>& racers)
{
    // An empty list, or a computer-driven racer 0, gives 1; otherwise racer 0 is ranked as the
    // player.
    if (racers.count == 0 || racers.items[0]->controllerKind == QV7_Buggy::CONTROLLER_COMPUTER)
        return 1;
    return RacePosition(racers, 0);
}

std::string RaceResults::FormatLapTime(int32_t ms)
{
    // Worked example: 125400 ms is 125.4 s, giving minutes 2 and seconds 125 - 120 = 5, so the
    // text is "2:05".
    const float s = float(ms) / 1000.0f;
    const int minutes = int(std::trunc(s / 60.0f));
    const int seconds = int(std::trunc(s)) - 60 * minutes;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%.2d", minutes, seconds);
    return text;
}

std::string RaceResults::FormatDate(const std::tm& t)
{
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

BestTimeRecord* RaceResults::RecordBestTime(BestTimeList& list, const std::tm& time, int32_t bestLap,
                                            int32_t total, int32_t items)
{
    // A best lap of 0 means no finished lap, and the list is left unchanged.
    if (bestLap == 0)
        return nullptr;
    BestTimeRecord* record = list.Add();
    std::snprintf(record->date, sizeof record->date, "%s", FormatDate(time).c_str());
    record->bestLap = bestLap;
    record->total = total;
    record->items = items;
    // A single pass from the end moves the new record up while it is strictly faster. With 50000
    // and 60000 already listed, a new 55000 swaps once and then stops: 50000, 55000, 60000. This
    // is in order only if the list was sorted before.
    for (int i = list.count - 1; i >= 1; --i)
        if (list.items[i]->bestLap < list.items[i - 1]->bestLap)
            std::swap(list.items[i], list.items[i - 1]);
    return record;
}

void RaceResults::Prizes(int raceMode, int alreadyWon, int32_t prizes[kRows])
{
    // Places seven and eight pay nothing even on a first win.
    static const int32_t kFirstWin[kRows] = {20000, 500, 250, 100, 50, 1, 0, 0};
    // Zeroed first, so any mode not named below pays nothing.
    std::fill(prizes, prizes + kRows, 0);
    if (raceMode == RACE_MODE_CHAMPIONSHIP && !alreadyWon)
        std::copy(kFirstWin, kFirstWin + kRows, prizes);
    else if (raceMode == RACE_MODE_CHAMPIONSHIP || raceMode == RACE_MODE_QUICK_RACE)
        prizes[0] = 500;
}
