// The demo's race lists as the game sorts them from the demo's own files:
// every tutorial entry is a lesson the tutorial script has (a tutorial race's
// index is its place in the list, and an index past the lessons would be a
// race that nothing ends), in the order the lessons are numbered, on a demo
// island. The HUD's pointer mesh is left out of the file: reading it needs a
// device, and the lists do not depend on it.
#include "race/tutorial/QV7_Tutorial.h"
#include "tests/shell/TestLog.h"
#include "tools/demo/DemoMapsDatabase.h"
#include "world/QV7_MapsSort.h"

#include <gtest/gtest.h>

TEST(DemoMapsDatabase, ListsEachLessonOfTheTutorialScriptOnceInItsOrder)
{
    TempDir dir;
    MapsDatabaseFileRecord file = DemoMapsDatabase();
    file.pointerMeshFlag = 0;
    file.pointerMesh.clear();
    ASSERT_TRUE(WriteMapsDatabase(dir.Path() + "Maps_srt.qvx", file));
    const QV7_MapsSort maps(dir.Path());
    ASSERT_EQ(maps.ListCount(QV7_MapsSort::kTutorialList), QV7_Tutorial::kLessonCount);
    for (int lesson = 0; lesson < QV7_Tutorial::kLessonCount; ++lesson)
    {
        const MapRecord* entry = maps.ListEntry(QV7_MapsSort::kTutorialList, lesson);
        ASSERT_NE(entry, nullptr) << lesson;
        EXPECT_EQ(entry->name.rfind("Tutorial " + std::to_string(lesson + 1) + " - ", 0), 0u) << entry->name;
        EXPECT_GE(entry->mapNumber, 1u) << entry->name;
        EXPECT_LE(entry->mapNumber, uint32_t(demo::kIslandCount)) << entry->name;
    }
    EXPECT_EQ(maps.ListCount(QV7_MapsSort::kChampionshipList), demo::kIslandCount);
}
