// Physics definitions: read back from our writer, searched by marker name,
// and cloned into copies that share nothing with the database's.
#include "tests/race/buggies/BuggyDatabaseTestSupport.h"

#include "platform/io/BinaryReader.h"
#include "platform/io/BinaryWriter.h"
#include "race/buggies/BuggyPhysicsDefinition.h"
#include "shell/QV7_Globals.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Writes the description with the test writer and reads it back into definition. The AtEnd check
// fails the calling test if Read leaves any byte unread, so the writer and Read must agree on the
// size and order of every field.
void ReadDefinition(const PhysicsDefinitionDescription& description, BuggyPhysicsDefinition& definition)
{
    BinaryWriter writer;
    WritePhysicsDefinition(writer, description);
    BinaryReader file(writer.Bytes());
    definition.Read(file);
    EXPECT_TRUE(file.AtEnd());
}

TEST(BuggyPhysicsDefinition, AnEmptyDefinitionIsFortyEightBytesAndClonesEmpty)
{
    // An empty description still has a fixed size, and the first check pins it at 48 bytes. The
    // clone of the definition read from it must then have empty body, box, joint-order and marker
    // lists.
    EXPECT_EQ(PhysicsDefinitionSize({}), 48u);
    BuggyPhysicsDefinition definition;
    ReadDefinition({}, definition);
    std::unique_ptr<BuggyPhysicsDefinition> clone(definition.Clone());
    EXPECT_EQ(clone->bodies.count + clone->boxes.count + clone->jointOrder.count + clone->markers.count, 0);
}

// Every expected value is one that buggytest::FullDefinition writes, so a change there must be
// matched here.
TEST(BuggyPhysicsDefinition, ReadsEveryListWithItsLinks)
{
    BuggyPhysicsDefinition definition;
    ReadDefinition(buggytest::FullDefinition(), definition);
    ASSERT_EQ(definition.bodies.count, 2);
    // In the file's order, body 0 is the wheel and body 1 is the chassis, and the joint and
    // primitive links below are checked against these two.
    const PhysicsBodyDef& wheel = *definition.bodies[0];
    const PhysicsBodyDef& chassis = *definition.bodies[1];
    EXPECT_STREQ(wheel.name, "wheel");
    EXPECT_EQ(wheel.mass, 3.0f);
    EXPECT_EQ(chassis.role, 9);
    EXPECT_EQ(chassis.id2, 4);
    EXPECT_EQ(chassis.id3, -1);
    EXPECT_FLOAT_EQ(chassis.factor, 0.9f);
    EXPECT_EQ(wheel.wheelIndex, -1);
    ASSERT_EQ(wheel.primitives.count, 1);
    ASSERT_NE(wheel.primitives[0]->Sphere(), nullptr);
    EXPECT_EQ(wheel.primitives[0]->Sphere()->size[1], 120.0f);
    // A primitive's owner is resolved to the body object that lists it, so the sphere points back
    // at the wheel itself.
    EXPECT_EQ(wheel.primitives[0]->Sphere()->owner, &wheel);
    ASSERT_EQ(chassis.primitives.count, 2);
    EXPECT_EQ(chassis.primitives[0]->Box()->rotation[2], 0.3f);
    const CollisionCylinderDef* cylinder = chassis.primitives[1]->Cylinder();
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->radius, 7.0f);
    EXPECT_EQ(cylinder->length, 8.0f);
    EXPECT_EQ(cylinder->owner, &chassis);

    // The joint order is read as one entry per kind, in kind order. For each kind the loop checks
    // that the entry's record is the same object that JointAt(kind, 0) returns, so the order list
    // links joints rather than copying them.
    ASSERT_EQ(definition.jointOrder.count, 6);
    for (int kind = 0; kind < JOINT_KIND_COUNT; ++kind)
    {
        EXPECT_EQ(definition.jointOrder[kind]->kind, kind);
        EXPECT_EQ(definition.jointOrder[kind]->record, definition.JointAt(kind, 0));
    }
    const HingeJointDef& hinge = *definition.hingeJoints[0];
    EXPECT_EQ(hinge.a, &chassis);
    // For each joint parameter, flags says whether it is set and values holds the number. Here
    // LO_STOP is set with the value 0.
    EXPECT_EQ(hinge.parameters.flags[JointParameters::LO_STOP], 1);
    EXPECT_EQ(hinge.parameters.values[JointParameters::LO_STOP], 0.0f);
    EXPECT_EQ(hinge.parameters.values[JointParameters::HI_STOP], 10000000.0f);
    EXPECT_EQ(hinge.axis[1], 1.0f);
    const TwoAxisJointDef& hinge2 = *definition.hinge2Joints[0];
    // A two-axis joint keeps a separate parameter block for each axis. The first axis sets
    // SUSPENSION_ERP; the second sets VEL but leaves LO_STOP unset.
    EXPECT_EQ(hinge2.parameters1.values[JointParameters::SUSPENSION_ERP], 0.4f);
    EXPECT_EQ(hinge2.parameters2.flags[JointParameters::VEL], 1);
    EXPECT_EQ(hinge2.parameters2.flags[JointParameters::LO_STOP], 0);
    EXPECT_EQ(hinge2.axis2[2], -1.0f);
    const ThreeAxisJointDef& motor = *definition.motorJoints[0];
    EXPECT_EQ(motor.rel0, 1) << "rel0 and rel2 come last in the file";
    EXPECT_EQ(motor.rel2, 2);
    EXPECT_EQ(motor.parameters[2].values[JointParameters::FMAX], 9.0f);
    EXPECT_EQ(motor.axis2[2], 1.0f);
    ASSERT_EQ(definition.markers.count, 2);
    EXPECT_EQ(definition.markers[1]->values[2], -50.0f);
}

// FindBody looks only at markers and returns the first one whose name matches, ignoring case. With
// no markers, or with an empty or null name, it returns nullptr.
TEST(BuggyPhysicsDefinition, FindBodySearchesMarkersWithoutRegardToCase)
{
    BuggyPhysicsDefinition definition;
    EXPECT_EQ(definition.FindBody("uitlaat"), nullptr) << "no markers";
    PhysicsDefinitionDescription description = buggytest::FullDefinition();
    description.AddMarker("UIT2", {1, 1, 1}); // a second match comes later
    ReadDefinition(description, definition);
    // UITLAAT in capitals still finds markers[0], and Uit2 finds the marker added after
    // FullDefinition's two.
    EXPECT_EQ(definition.FindBody("UITLAAT"), definition.markers[0]);
    EXPECT_EQ(definition.FindBody("Uit2"), definition.markers[1]);
    EXPECT_EQ(definition.FindBody(""), nullptr);
    EXPECT_EQ(definition.FindBody(nullptr), nullptr);
    EXPECT_EQ(definition.FindBody("effect"), nullptr);
    EXPECT_EQ(definition.FindBody("wheel"), nullptr) << "bodies are not markers";
}

// Everything racer construction writes into its copy stays in the copy.
TEST(BuggyPhysicsDefinition, ACloneSharesNothingWithTheDatabaseCopy)
{
    // database stands for the copy held by the object database; the clone stands for a racer's
    // private copy.
    BuggyPhysicsDefinition database;
    ReadDefinition(buggytest::FullDefinition(), database);
    std::unique_ptr<BuggyPhysicsDefinition> clone(database.Clone());
    ASSERT_EQ(clone->bodies.count, 2);
    for (int i = 0; i < 2; ++i)
    {
        PhysicsBodyDef& body = *clone->bodies[i];
        EXPECT_NE(&body, database.bodies[i]);
        EXPECT_STREQ(body.name, database.bodies[i]->name);
        // For each primitive, one of the three IndexOf lookups must find its record in the clone's
        // own lists, so no reference leads back into the database's records.
        for (const PrimitiveRef* reference : body.primitives)
        {
            EXPECT_EQ(clone->boxes.IndexOf(reference->Box()) >= 0 ||
                          clone->spheres.IndexOf(reference->Sphere()) >= 0 ||
                          clone->cylinders.IndexOf(reference->Cylinder()) >= 0,
                      true);
        }
    }
    // Owners and joint bodies are remapped by index to the clone's bodies, not left pointing at
    // the database's.
    EXPECT_EQ(clone->spheres[0]->owner, clone->bodies[0]);
    EXPECT_EQ(clone->cylinders[0]->owner, clone->bodies[1]);
    EXPECT_EQ(clone->hinge2Joints[0]->a, clone->bodies[1]);
    EXPECT_EQ(clone->ballJoints[0]->b, clone->bodies[1]);
    EXPECT_EQ(clone->motorJoints[0]->rel2, 2);
    for (int kind = 0; kind < JOINT_KIND_COUNT; ++kind)
        EXPECT_EQ(clone->jointOrder[kind]->record, clone->JointAt(kind, 0));

    // What construction writes: run-time body fields, masses, clamped sizes,
    // joint settings, marker points.
    clone->bodies[0]->mass = 250.0f;
    clone->bodies[0]->wheelIndex = 2;
    clone->bodies[0]->centre[1] = 9.0f;
    clone->bodies[0]->massProperties.mass = 250.0;
    clone->bodies[0]->primitives[0]->Sphere()->size[1] = 1.0f;
    clone->bodies[1]->primitives[0]->Box()->size[0] = 1.0f;
    clone->hinge2Joints[0]->parameters2.values[JointParameters::VEL] = 5.0f;
    clone->markers[0]->values[0] = 0.0f;
    // Clearing the clone body's primitive list must leave the database body with its two entries.
    clone->bodies[1]->primitives.Clear();

    // Each expected value is the one FullDefinition wrote and the database read, unchanged by the
    // writes to the clone above.
    EXPECT_EQ(database.bodies[0]->mass, 3.0f);
    EXPECT_EQ(database.bodies[0]->wheelIndex, -1);
    EXPECT_EQ(database.bodies[0]->centre[1], 0.0f);
    EXPECT_EQ(database.bodies[0]->massProperties.mass, 0.0);
    EXPECT_EQ(database.spheres[0]->size[1], 120.0f);
    EXPECT_EQ(database.boxes[0]->size[0], 1400.0f);
    EXPECT_EQ(database.hinge2Joints[0]->parameters2.values[JointParameters::VEL], 0.0f);
    EXPECT_EQ(database.markers[0]->values[0], -700.0f);
    EXPECT_EQ(database.bodies[1]->primitives.count, 2);

    // And the copy outlives the database's definition.
    database.Clear();
    // After the database is cleared, the clone's joint and owner pointers still reach live bodies
    // of its own.
    EXPECT_EQ(clone->hinge2Joints[0]->a->role, 9);
    EXPECT_EQ(clone->bodies[0]->primitives[0]->Sphere()->owner, clone->bodies[0]);
}
} // namespace
