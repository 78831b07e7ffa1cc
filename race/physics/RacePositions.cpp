// Race positions of every racer from laps, checkpoints and distance.
#include "race/physics/RacePositions.h"

#include "race/physics/QV7_Buggy.h"

// Laps decide first, checkpoints only between equal laps, and distance only when both are equal.
// For example, lap 3, checkpoint 2, 40 away beats lap 3, checkpoint 2, 55 away.
bool RacePositions::Ahead(const QV7_Buggy& a, const QV7_Buggy& b)
{
    if (a.lapCounter != b.lapCounter)
        return a.lapCounter > b.lapCounter;
    if (a.checkpointsPassed != b.checkpointsPassed)
        return a.checkpointsPassed > b.checkpointsPassed;
    return a.distanceToNext < b.distanceToNext;
}

void RacePositions::Compute(const QV7_Collection<QV7_Buggy>& racers)
{
    for (QV7_Buggy* racer : racers)
    {
        // The position is one plus the number of racers strictly ahead.
        int position = 1;
        for (const QV7_Buggy* other : racers)
            if (other != racer && Ahead(*other, *racer))
                ++position;
        racer->racePosition = position;
    }
}
