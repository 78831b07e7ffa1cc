// The stand-in's fight in the equipment lesson: where the quarry stands
// decides whether it lets it by, sits on its tail or drives on.
#include "tools/standin/StandInHunt.h"

#include "platform/io/BinaryReader.h"
#include "race/track/QV7_WaypointList.h"
#include "tools/standin/StandInCourse.h"
#include "tools/writers/WaypointFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// A square loop 4000 units a side, driven +x along z = 0 first; the
// stand-in stands at (1000, 0, 0) facing along it.
struct Square
{
    QV7_WaypointList list;
    StandInCourse course;
    StandInView view;

    Square()
    {
        const std::vector<WaypointFileRecord> square =
            MakeWaypointLoop({0, 0, 0, 4000, 0, 0, 4000, 0, 4000, 0, 0, 4000}, 250.0f);
        BinaryReader file(BuildWaypointFile(square).Bytes());
        list.Read(file, "Map1.wap");
        view.position = D3DXVECTOR3(1000.0f, 0.0f, 0.0f);
        view.heading = view.nose = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        view.lesson = 2;
        view.step = 3;
        course.Follow(list, view.position, true, view.heading);
    }

    StandInChase ChaseWithQuarryAt(const D3DXVECTOR3& at, const D3DXVECTOR3& velocity)
    {
        view.rivals = {StandInRival{at, D3DXVECTOR3(1.0f, 0.0f, 0.0f), velocity, false}};
        EXPECT_TRUE(StandInHunt::Hunting(view));
        return StandInHunt::Chase(view, course);
    }
};

struct Case
{
    const char* what;
    D3DXVECTOR3 quarry;
    bool onTail;
    float lane;
    float leastLimit, mostLimit;
};

// The quarry runs along the road at 1000 units a second in each case. The
// last one is the fault: a quarry half a lap away, in a straight line behind
// the nose, was waited for at a crawl as if it were level with the buggy.
TEST(StandInHuntTest, LetsBySitsOnTheTailOrDrivesOn)
{
    const Case cases[] = {
        {"level with it: lift off and let it by", {1050.0f, 0.0f, 100.0f}, false, 0.0f, 740.0f, 760.0f},
        {"on its tail: its pace, its lane", {1400.0f, 0.0f, 120.0f}, true, -120.0f, 990.0f, 1010.0f},
        {"further back: faster, to close in", {2400.0f, 0.0f, -80.0f}, true, 80.0f, 2490.0f, 2510.0f},
        {"out of reach: its own pace", {-100.0f, 0.0f, 3900.0f}, false, 0.0f, 1.0e8f, 1.0e10f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Square square;
        const StandInChase chase = square.ChaseWithQuarryAt(c.quarry, D3DXVECTOR3(1000.0f, 0.0f, 0.0f));
        EXPECT_EQ(chase.onTail, c.onTail);
        EXPECT_NEAR(chase.lane, c.lane, 1.0f);
        EXPECT_GE(chase.speedLimit, c.leastLimit);
        EXPECT_LE(chase.speedLimit, c.mostLimit);
    }
}
} // namespace
