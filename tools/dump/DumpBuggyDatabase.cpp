// qv7-dump kind of DatA.dat: every object as the buggy database keeps it
// (names, values, mesh summary, mounts, chain links and physics definition)
// and the four lists, as item indices. Meshes are made on a null device.
#include "platform/gfx/D3D9.h"
#include "platform/io/BinaryReader.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "tools/dump/DumpKinds.h"
#include "tools/dump/DumpNullDevice.h"
#include "tools/dump/JsonWriter.h"

#include <vector>

namespace
{
// Writes exactly three floats as a JSON array, so v must point at no fewer than three readable
// floats (a centre, rotation, anchor or axis).
void Vector(JsonWriter& out, const std::string& key, const float* v)
{
    out.NumberArray(key, {v[0], v[1], v[2]});
}

// Nests two arrays under the key, values and flags, each JointParameters::COUNT entries long and
// read straight from the record's fixed arrays.
void Parameters(JsonWriter& out, const std::string& key, const JointParameters& parameters)
{
    out.Key(key);
    out.BeginObject();
    out.NumberArray("values",
                    std::vector<double>(parameters.values, parameters.values + JointParameters::COUNT));
    out.NumberArray("flags",
                    std::vector<double>(parameters.flags, parameters.flags + JointParameters::COUNT));
    out.EndObject();
}

// Joints name their two bodies by pointer; IndexOf turns each into its position in physics.bodies,
// so a reader can look the body up in the "bodies" array written earlier.
void Bodies(JsonWriter& out, const BuggyPhysicsDefinition& physics, const PhysicsBodyDef* a,
            const PhysicsBodyDef* b)
{
    out.Field("a", physics.bodies.IndexOf(a));
    out.Field("b", physics.bodies.IndexOf(b));
}

// The index only means something beside the reference's kind, because each kind has its own list.
// The box is tested first, then the sphere, and anything else is looked up among the cylinders, so
// a reference holding a box is always counted as a box.
int PrimitiveIndex(const BuggyPhysicsDefinition& physics, const PrimitiveRef& reference)
{
    if (reference.Box())
        return physics.boxes.IndexOf(reference.Box());
    if (reference.Sphere())
        return physics.spheres.IndexOf(reference.Sphere());
    return physics.cylinders.IndexOf(reference.Cylinder());
}

// Each body's primitives are written as kind and index pairs that point into the boxes, spheres
// and cylinders arrays, which DumpPhysics writes before the bodies.
void DumpBodies(JsonWriter& out, const BuggyPhysicsDefinition& physics)
{
    out.Key("bodies");
    out.BeginArray();
    for (const PhysicsBodyDef* body : physics.bodies)
    {
        out.BeginObject();
        out.Field("name", body->name);
        out.Field("mass", body->mass);
        out.Field("word", body->word);
        out.Field("factor", body->factor);
        out.Field("role", body->role);
        out.Field("id2", body->id2);
        out.Field("id3", body->id3);
        out.Key("primitives");
        out.BeginArray();
        for (const PrimitiveRef* reference : body->primitives)
        {
            out.BeginObject();
            out.Field("kind", reference->kind);
            out.Field("index", PrimitiveIndex(physics, *reference));
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
}

// Every primitive object has the same outer layout: centre first, then the kind's own fields from
// the callback, then rotation. The callback writes into the open object, so it must only add keyed
// fields.
template <class Primitive, class Extra>
void DumpPrimitives(JsonWriter& out, const char* key, const QV7_Collection<Primitive>& list, Extra extra)
{
    out.Key(key);
    out.BeginArray();
    for (const Primitive* primitive : list)
    {
        out.BeginObject();
        Vector(out, "centre", primitive->centre);
        extra(*primitive);
        Vector(out, "rotation", primitive->rotation);
        out.EndObject();
    }
    out.EndArray();
}

// Every joint object starts with its two bodies, a and b, before the kind's own fields, so all six
// joint arrays share that layout.
template <class Joint, class Fields>
void DumpJoints(JsonWriter& out, const BuggyPhysicsDefinition& physics, const char* key,
                const QV7_Collection<Joint>& list, Fields fields)
{
    out.Key(key);
    out.BeginArray();
    for (const Joint* joint : list)
    {
        out.BeginObject();
        Bodies(out, physics, joint->a, joint->b);
        fields(*joint);
        out.EndObject();
    }
    out.EndArray();
}

// Universal and hinge2 joints are both TwoAxisJointDef lists, so one writer serves both: two
// parameter sets, an anchor and two axes.
void DumpTwoAxis(JsonWriter& out, const BuggyPhysicsDefinition& physics, const char* key,
                 const QV7_Collection<TwoAxisJointDef>& list)
{
    DumpJoints(out, physics, key, list,
               [&](const TwoAxisJointDef& j)
               {
                   Parameters(out, "parameters1", j.parameters1);
                   Parameters(out, "parameters2", j.parameters2);
                   Vector(out, "anchor", j.anchor);
                   Vector(out, "axis1", j.axis1);
                   Vector(out, "axis2", j.axis2);
               });
}

// The joint arrays are written in a fixed order: ball, hinge, slider, universal, hinge2, motor.
// The kinds differ in fields: sliders have an axis but no anchor, and motor joints carry three
// parameter sets and two axes.
void DumpAllJoints(JsonWriter& out, const BuggyPhysicsDefinition& physics)
{
    DumpJoints(out, physics, "ballJoints", physics.ballJoints,
               [&](const BallJointDef& j) { Vector(out, "anchor", j.anchor); });
    DumpJoints(out, physics, "hingeJoints", physics.hingeJoints,
               [&](const HingeJointDef& j)
               {
                   Parameters(out, "parameters", j.parameters);
                   Vector(out, "anchor", j.anchor);
                   Vector(out, "axis", j.axis);
               });
    DumpJoints(out, physics, "sliderJoints", physics.sliderJoints,
               [&](const OneAxisJointDef& j)
               {
                   Parameters(out, "parameters", j.parameters);
                   Vector(out, "axis", j.axis);
               });
    DumpTwoAxis(out, physics, "universalJoints", physics.universalJoints);
    DumpTwoAxis(out, physics, "hinge2Joints", physics.hinge2Joints);
    DumpJoints(out, physics, "motorJoints", physics.motorJoints,
               [&](const ThreeAxisJointDef& j)
               {
                   out.Field("rel0", j.rel0);
                   out.Field("rel2", j.rel2);
                   // This gives the keys parameters0, parameters1 and parameters2, one per entry
                   // of j.parameters.
                   for (int axis = 0; axis < 3; ++axis)
                       Parameters(out, "parameters" + std::to_string(axis), j.parameters[axis]);
                   Vector(out, "axis0", j.axis0);
                   Vector(out, "axis2", j.axis2);
               });
}

// Searches the list of the reference's own kind for the same record pointer and returns its
// position there, or -1 when the record is not in that list. The search is linear, so jointOrder
// costs its length times the joint count.
int JointIndex(const BuggyPhysicsDefinition& physics, const JointRef& reference)
{
    for (int i = 0; i < physics.JointCount(reference.kind); ++i)
        if (physics.JointAt(reference.kind, i) == reference.record)
            return i;
    return -1;
}

// Primitives come first, then the bodies that index into them, then the joints that index bodies.
// After those, jointOrder repeats joints as kind and index pairs, matching JointIndex.
void DumpPhysics(JsonWriter& out, const BuggyPhysicsDefinition& physics)
{
    out.Key("physics");
    out.BeginObject();
    DumpPrimitives(out, "boxes", physics.boxes,
                   [&](const CollisionBoxDef& p) { Vector(out, "size", p.size); });
    DumpPrimitives(out, "spheres", physics.spheres,
                   [&](const CollisionSphereDef& p) { Vector(out, "size", p.size); });
    DumpPrimitives(out, "cylinders", physics.cylinders,
                   [&](const CollisionCylinderDef& p)
                   {
                       out.Field("radius", p.radius);
                       out.Field("length", p.length);
                   });
    DumpBodies(out, physics);
    DumpAllJoints(out, physics);
    out.Key("jointOrder");
    out.BeginArray();
    for (const JointRef* reference : physics.jointOrder)
    {
        out.BeginObject();
        out.Field("kind", reference->kind);
        out.Field("index", JointIndex(physics, *reference));
        out.EndObject();
    }
    out.EndArray();
    out.Key("markers");
    out.BeginArray();
    for (const PhysicsNameRecord* marker : physics.markers)
    {
        out.BeginObject();
        out.Field("name", marker->name);
        // The first three of the marker's values are written as its position.
        Vector(out, "position", marker->values);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
}

// The "mesh" key is always written, as null when the object has no mesh, so every object has the
// same keys. Only a summary is printed: the counts, the bounding sphere and the bounding box.
void DumpMesh(JsonWriter& out, const BuggyMesh* mesh)
{
    out.Key("mesh");
    if (!mesh)
    {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Field("id", mesh->m_Id);
    out.Field("subsets", mesh->m_SubsetCount);
    out.Field("faces", mesh->m_FaceCount);
    out.Field("vertices", mesh->m_VertexCount);
    out.NumberArray("sphereCentre", {mesh->m_SphereCentre.x, mesh->m_SphereCentre.y, mesh->m_SphereCentre.z});
    out.Field("sphereRadius", mesh->m_SphereRadius);
    out.NumberArray("boxMin", {mesh->m_BoxMin.x, mesh->m_BoxMin.y, mesh->m_BoxMin.z});
    out.NumberArray("boxMax", {mesh->m_BoxMax.x, mesh->m_BoxMax.y, mesh->m_BoxMax.z});
    out.EndObject();
}

// The parent and child pointers are written as item indices through system.ItemIndex, the same
// numbering the models, equipment and extras lists use.
void DumpObject(JsonWriter& out, const QV7_BuggyMeshSystem& system, const QV7_DataBase_MeshObject& object)
{
    out.BeginObject();
    out.Key("names");
    out.BeginArray();
    // Each pair becomes a two-element array, [name, description], not an object.
    for (const ItemNamePair* pair : object.names)
    {
        out.BeginArray();
        out.String(pair->name);
        out.String(pair->description);
        out.EndArray();
    }
    out.EndArray();
    out.Field("type", object.type);
    out.Field("flag", object.flag);
    // The four values are widened to double because NumberArray only takes doubles.
    out.NumberArray("values", {double(object.value1), double(object.value2), double(object.value3),
                               double(object.value4)});
    out.Field("word", object.word);
    out.Field("parent", system.ItemIndex(object.parent));
    out.Field("child", system.ItemIndex(object.child));
    out.Field("level", object.Level());
    DumpMesh(out, object.mesh);
    out.Key("attachPoints");
    out.BeginArray();
    // All ATTACH_MODEL_COUNT slots are written whether or not a slot is used, so the array length
    // is fixed.
    for (int k = 0; k < ATTACH_MODEL_COUNT; ++k)
    {
        out.BeginObject();
        out.Field("fits", object.attachWords[k]);
        Vector(out, "position", object.attachPoints[k].position);
        Vector(out, "rotation", object.attachPoints[k].rotation);
        out.EndObject();
    }
    out.EndArray();
    DumpPhysics(out, object.physics);
    out.EndObject();
}

// The list holds pointers to database objects, and each is replaced by its item index so the list
// can be matched against the objects' parent and child fields.
void DumpList(JsonWriter& out, const QV7_BuggyMeshSystem& system, const char* key,
              const std::vector<QV7_DataBase_MeshObject*>& list)
{
    std::vector<double> indices;
    for (const QV7_DataBase_MeshObject* object : list)
        indices.push_back(system.ItemIndex(object));
    out.NumberArray(key, indices);
}
} // namespace

// The null device is made before the database is read because Read builds meshes on it. False is
// returned only when the device or the file cannot be opened.
bool DumpBuggyDatabase(const DumpRequest& request, JsonWriter& out)
{
    DumpNullDevice device;
    if (!device.Device())
        return false;
    QV7_BuggyMeshSystem system;
    BinaryReader file;
    if (!file.OpenFile(request.path))
        return false;
    system.Read(file, nullptr, device.Device());
    out.BeginObject();
    out.Key("objects");
    out.BeginArray();
    // Objects are printed in the order system.objects holds them, followed by the three lists.
    for (const QV7_DataBase_MeshObject* object : system.objects)
        DumpObject(out, system, *object);
    out.EndArray();
    DumpList(out, system, "models", system.models);
    DumpList(out, system, "equipment", system.equipment);
    DumpList(out, system, "extras", system.extras);
    out.EndObject();
    return true;
}

// The file is recognised by name alone, through MatchesName with "DatA.dat".
bool MatchesBuggyDatabase(const std::string& fileName)
{
    return MatchesName(fileName, "DatA.dat");
}
