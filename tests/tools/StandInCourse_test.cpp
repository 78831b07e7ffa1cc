// The stand-in's place on the computer drivers' path, race after race.
#include "tools/standin/StandInCourse.h"

#include "platform/io/BinaryReader.h"
#include "race/track/QV7_WaypointList.h"
#include "tools/writers/WaypointFileWriter.h"

#include <gtest/gtest.h>

namespace
{
// A square loop 4000 units a side at height 0 with its corner at (x, 0),
// driven +x first.
void ReadSquare(QV7_WaypointList& list, float x)
{
    const std::vector<WaypointFileRecord> square =
        MakeWaypointLoop({x, 0, 0, x + 4000, 0, 0, x + 4000, 0, 4000, x, 0, 4000}, 250.0f);
    BinaryReader file(BuildWaypointFile(square).Bytes());
    list.Read(file, "Map1.wap");
}

// The next race's path may come to lie in the very list (and memory) the last
// one did, with as many waypoints: the stand-in must drive the new one. A
// stand-in still holding the old records reads freed memory here, which the
// sanitized suite reports (the allocator may hand the same place back, so
// the plain build can pass by luck).
TEST(StandInCourseTest, ANewRaceIsDrivenOnItsOwnPathWhereverItLies)
{
    const D3DXVECTOR3 east(1.0f, 0.0f, 0.0f);
    QV7_WaypointList list;
    StandInCourse course;
    ReadSquare(list, 0.0f);
    ASSERT_TRUE(course.Follow(list, D3DXVECTOR3(2000.0f, 0.0f, 10.0f), true, east));
    EXPECT_NEAR(course.PointAhead(0.0f).x, 2000.0f, 1.0f);
    const float offset = course.Offset();

    course.Forget();
    ReadSquare(list, 10000.0f);
    ASSERT_TRUE(course.Follow(list, D3DXVECTOR3(12000.0f, 0.0f, 10.0f), true, east));
    const D3DXVECTOR3 on = course.PointAhead(0.0f);
    EXPECT_NEAR(on.x, 12000.0f, 1.0f);
    EXPECT_NEAR(on.z, 0.0f, 1.0f);
    EXPECT_NEAR(course.Offset(), offset, 1.0f);
}
} // namespace
