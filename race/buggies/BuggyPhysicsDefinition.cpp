// Reading, copying and searching a buggy's physics definition. A file that
// names a body, primitive or joint that is not there is refused at load:
// racer construction follows every pointer without a second look. A
// primitive or joint-order entry of a kind no list holds names nothing to
// follow: it is kept as an empty reference, which racer construction passes
// over, and logged.
#include "race/buggies/BuggyPhysicsDefinition.h"

#include "platform/io/BinaryReader.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

namespace
{
// A box or sphere is three vectors of three floats, 36 bytes. A cylinder is centre, radius, length
// and rotation: 8 floats, 32 bytes.
constexpr size_t kBoxSize = 36, kSphereSize = 36, kCylinderSize = 32;
// A body is at least 5 bytes for its name part, then six four-byte fields (24), then its four-byte
// primitive count. A primitive pair is kind plus index. These are floors, used only to refuse
// impossible counts.
constexpr size_t kMinBodySize = 5 + 24 + 4, kPrimitivePairSize = 8;
// One JointParameters is 11 floats plus 11 int32, 88 bytes. So a ball is 8 + 12 = 20, a hinge 8 +
// 88 + 24 = 120, a slider 8 + 88 + 12 = 108, a two-axis joint 8 + 176 + 36 = 220 and a motor 8 +
// 264 + 24 + 8 = 304.
constexpr size_t kBallSize = 20, kHingeSize = 120, kSliderSize = 108, kTwoAxisSize = 220, kMotorSize = 304;
constexpr size_t kJointRefSize = 8, kMinMarkerSize = 5 + 12;

// Declared noreturn, so every call ends the read by throwing. The message is logged first.
[[noreturn]] void Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Refuse(const char* format, ...)
{
    char problem[200];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts any longer message to 199 characters.
    std::vsnprintf(problem, sizeof problem, format, args);
    va_end(args);
    QV7_Logger::Log(g_logger, "ERROR: Buggy Physics Definition: %s", problem);
    ThrowBrokenString("QV7_BuggyPhysics", 118);
}

void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs and returns, so the read continues.
void Warn(const char* format, ...)
{
    char problem[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem, sizeof problem, format, args);
    va_end(args);
    QV7_Logger::Log(g_logger, "Warning: Buggy Physics Definition: %s", problem);
}

// A list's count, refused when the file cannot hold that many records.
int Count(BinaryReader& file, size_t recordSize, const char* list)
{
    // Refused here so that a file ending just before a count gets its own message.
    if (file.Remaining() < 4)
        Refuse("cut short before the %s count", list);
    // Peeked before ReadCount consumes it, so the refusal can quote the announced count even when
    // ReadCount fails.
    const int32_t announced = file.PeekInt32();
    const int count = file.ReadCount(recordSize);
    if (file.Failed())
        Refuse("%s count %d larger than the file", list, announced);
    return count;
}

// Called once after a run of reads rather than after every field.
void CheckRead(const BinaryReader& file, const char* list)
{
    if (file.Failed())
        Refuse("cut short in the %s", list);
}

void ReadVector(BinaryReader& file, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = file.ReadFloat();
}

// The eleven values come first, then the eleven flags, as the 88-byte record size counts them.
void ReadParameters(BinaryReader& file, JointParameters& parameters)
{
    for (float& value : parameters.values)
        value = file.ReadFloat();
    for (int32_t& flag : parameters.flags)
        flag = file.ReadInt32();
}

} // namespace

// Every flag starts at 0, so no parameter is passed to a joint unless the file sets its flag. The
// stops start far apart and the fudge factor starts at 1.
JointParameters::JointParameters() : values{}, flags{}
{
    values[LO_STOP] = -10000000.0f;
    values[HI_STOP] = 10000000.0f;
    values[FUDGE_FACTOR] = 1.0f;
}

PhysicsBodyDef::PhysicsBodyDef() : name{"*"}
{
    dMassSetZero(&massProperties);
}

PhysicsNameRecord::PhysicsNameRecord() : name{"*"} {}

BuggyPhysicsDefinition::~BuggyPhysicsDefinition()
{
    Clear();
}

void BuggyPhysicsDefinition::Clear()
{
    boxes.Clear();
    spheres.Clear();
    cylinders.Clear();
    jointOrder.Clear();
    ballJoints.Clear();
    hingeJoints.Clear();
    sliderJoints.Clear();
    universalJoints.Clear();
    hinge2Joints.Clear();
    motorJoints.Clear();
    markers.Clear();
    bodies.Clear();
}

// The order is needed. Body primitive references index the primitive lists, joints index bodies,
// and the joint order indexes joints. Any throw leaves the definition empty before it is rethrown.
void BuggyPhysicsDefinition::Read(BinaryReader& file)
{
    Clear();
    try
    {
        ReadPrimitives(file);
        ReadBodies(file);
        ReadJoints(file);
        ReadJointOrder(file);
        ReadMarkers(file);
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

void BuggyPhysicsDefinition::ReadPrimitives(BinaryReader& file)
{
    for (int i = Count(file, kBoxSize, "boxes"); i > 0; --i)
    {
        CollisionBoxDef* box = boxes.Add();
        ReadVector(file, box->centre);
        ReadVector(file, box->size);
        ReadVector(file, box->rotation);
    }
    for (int i = Count(file, kSphereSize, "spheres"); i > 0; --i)
    {
        CollisionSphereDef* sphere = spheres.Add();
        ReadVector(file, sphere->centre);
        ReadVector(file, sphere->size);
        ReadVector(file, sphere->rotation);
    }
    for (int i = Count(file, kCylinderSize, "cylinders"); i > 0; --i)
    {
        CollisionCylinderDef* cylinder = cylinders.Add();
        ReadVector(file, cylinder->centre);
        cylinder->radius = file.ReadFloat();
        cylinder->length = file.ReadFloat();
        ReadVector(file, cylinder->rotation);
    }
    // Count has already refused counts the file cannot hold, so only a short read is left to catch
    // here.
    CheckRead(file, "primitives");
}

void BuggyPhysicsDefinition::ReadBodies(BinaryReader& file)
{
    for (int i = Count(file, kMinBodySize, "bodies"); i > 0; --i)
    {
        PhysicsBodyDef* body = bodies.Add();
        ReadString(body->name, sizeof body->name, file);
        body->mass = file.ReadFloat();
        body->word = file.ReadInt32();
        body->factor = file.ReadFloat();
        body->role = file.ReadInt32();
        body->id2 = file.ReadInt32();
        body->id3 = file.ReadInt32();
        // Checked before this body's primitive list, so a body cut short is reported as such.
        CheckRead(file, "bodies");
        ReadBodyPrimitives(file, *body);
    }
}

void BuggyPhysicsDefinition::ReadBodyPrimitives(BinaryReader& file, PhysicsBodyDef& body)
{
    // The body was just added, so its index is count − 1.
    const int bodyIndex = bodies.count - 1;
    for (int i = Count(file, kPrimitivePairSize, "primitive references"); i > 0; --i)
    {
        const int32_t kind = file.ReadInt32();
        const int32_t index = file.ReadInt32();
        CheckRead(file, "primitive references");
        // The reference is added before its kind is checked. An unknown kind therefore keeps its
        // kind with a null record. A primitive named by two bodies ends up owned by the later one.
        PrimitiveRef* reference = body.primitives.Add();
        reference->kind = kind;
        if (kind == PRIMITIVE_BOX && index >= 0 && index < boxes.count)
            reference->record = boxes[index], boxes[index]->owner = &body;
        else if (kind == PRIMITIVE_SPHERE && index >= 0 && index < spheres.count)
            reference->record = spheres[index], spheres[index]->owner = &body;
        else if (kind == PRIMITIVE_CYLINDER && index >= 0 && index < cylinders.count)
            reference->record = cylinders[index], cylinders[index]->owner = &body;
        else if (kind < PRIMITIVE_BOX || kind > PRIMITIVE_CYLINDER)
            Warn("body %d has a primitive of unknown kind %d, which gives it no shape", bodyIndex, kind);
        else
            Refuse("body %d names primitive %d of kind %d, which is not there", bodyIndex, index, kind);
    }
}

PhysicsBodyDef* BuggyPhysicsDefinition::ReadBodyIndex(BinaryReader& file)
{
    // ReadBodies has finished before any joint is read, so every body index can resolve.
    const int32_t index = file.ReadInt32();
    if (file.Failed())
        Refuse("cut short in the joints");
    if (index < 0 || index >= bodies.count)
        Refuse("a joint names body %d of %d", index, bodies.count);
    return bodies[index];
}

void BuggyPhysicsDefinition::ReadJoints(BinaryReader& file)
{
    for (int i = Count(file, kBallSize, "ball joints"); i > 0; --i)
    {
        BallJointDef* joint = ballJoints.Add();
        joint->a = ReadBodyIndex(file);
        joint->b = ReadBodyIndex(file);
        ReadVector(file, joint->anchor);
    }
    for (int i = Count(file, kHingeSize, "hinge joints"); i > 0; --i)
    {
        HingeJointDef* joint = hingeJoints.Add();
        joint->a = ReadBodyIndex(file);
        joint->b = ReadBodyIndex(file);
        ReadParameters(file, joint->parameters);
        ReadVector(file, joint->anchor);
        ReadVector(file, joint->axis);
    }
    for (int i = Count(file, kSliderSize, "slider joints"); i > 0; --i)
    {
        OneAxisJointDef* joint = sliderJoints.Add();
        joint->a = ReadBodyIndex(file);
        joint->b = ReadBodyIndex(file);
        ReadParameters(file, joint->parameters);
        ReadVector(file, joint->axis);
    }
    // The universal and hinge-2 lists share one layout and are read in that order. The label only
    // picks the list's name for messages.
    for (QV7_Collection<TwoAxisJointDef>* list : {&universalJoints, &hinge2Joints})
        for (int i =
                 Count(file, kTwoAxisSize, list == &universalJoints ? "universal joints" : "hinge-2 joints");
             i > 0; --i)
        {
            TwoAxisJointDef* joint = list->Add();
            joint->a = ReadBodyIndex(file);
            joint->b = ReadBodyIndex(file);
            ReadParameters(file, joint->parameters1);
            ReadParameters(file, joint->parameters2);
            ReadVector(file, joint->anchor);
            ReadVector(file, joint->axis1);
            ReadVector(file, joint->axis2);
        }
    for (int i = Count(file, kMotorSize, "angular motors"); i > 0; --i)
    {
        ThreeAxisJointDef* joint = motorJoints.Add();
        joint->a = ReadBodyIndex(file);
        joint->b = ReadBodyIndex(file);
        for (JointParameters& parameters : joint->parameters)
            ReadParameters(file, parameters);
        ReadVector(file, joint->axis0);
        ReadVector(file, joint->axis2);
        joint->rel0 = file.ReadInt32();
        joint->rel2 = file.ReadInt32();
    }
    CheckRead(file, "joints");
}

void BuggyPhysicsDefinition::ReadJointOrder(BinaryReader& file)
{
    // An unknown kind is warned about and kept with a null record. A known kind with a bad index
    // is refused.
    for (int i = Count(file, kJointRefSize, "joint order"); i > 0; --i)
    {
        const int32_t kind = file.ReadInt32();
        const int32_t index = file.ReadInt32();
        CheckRead(file, "joint order");
        JointRef* reference = jointOrder.Add();
        reference->kind = kind;
        if (kind < 0 || kind >= JOINT_KIND_COUNT)
        {
            Warn("the joint order holds a joint of unknown kind %d, which makes no joint", kind);
            continue;
        }
        if (index < 0 || index >= JointCount(kind))
            Refuse("the joint order names joint %d of kind %d, which is not there", index, kind);
        reference->record = JointAt(kind, index);
    }
}

void BuggyPhysicsDefinition::ReadMarkers(BinaryReader& file)
{
    for (int i = Count(file, kMinMarkerSize, "markers"); i > 0; --i)
    {
        PhysicsNameRecord* marker = markers.Add();
        ReadString(marker->name, sizeof marker->name, file);
        // The 12 raw bytes go straight into the three floats, with no conversion.
        file.ReadBytes(marker->values, sizeof marker->values);
        CheckRead(file, "markers");
    }
}

// Returns 0 for any unknown kind, so JointAt gives null for it.
int BuggyPhysicsDefinition::JointCount(int32_t kind) const
{
    switch (kind)
    {
    case JOINT_BALL:
        return ballJoints.count;
    case JOINT_HINGE:
        return hingeJoints.count;
    case JOINT_SLIDER:
        return sliderJoints.count;
    case JOINT_UNIVERSAL:
        return universalJoints.count;
    case JOINT_HINGE2:
        return hinge2Joints.count;
    case JOINT_MOTOR:
        return motorJoints.count;
    default:
        return 0;
    }
}

// The default branch is reached only for motors. Every other known kind has its own case, and
// unknown kinds have already returned at the index check.
void* BuggyPhysicsDefinition::JointAt(int32_t kind, int index) const
{
    if (index < 0 || index >= JointCount(kind))
        return nullptr;
    switch (kind)
    {
    case JOINT_BALL:
        return ballJoints[index];
    case JOINT_HINGE:
        return hingeJoints[index];
    case JOINT_SLIDER:
        return sliderJoints[index];
    case JOINT_UNIVERSAL:
        return universalJoints[index];
    case JOINT_HINGE2:
        return hinge2Joints[index];
    default:
        return motorJoints[index];
    }
}

namespace
{
// Which copy stands for which original record, so every pointer inside the
// clone can be turned to the clone's own record in one look-up.
class CopyMap
{
  public:
    // The copy is made with the record's copy constructor and keyed by the original's address.
    template <class T> T* Copy(QV7_Collection<T>& target, const T* original)
    {
        T* copy = target.Append(new T(*original));
        m_Copies[original] = copy;
        return copy;
    }
    void Note(const void* original, void* copy) { m_Copies[original] = copy; }
    // Any original not in the map, null included, gives null. So a null owner or an unknown-kind
    // reference stays null in the clone.
    template <class T> T* Of(const T* original) const
    {
        const auto found = m_Copies.find(original);
        return found == m_Copies.end() ? nullptr : static_cast<T*>(found->second);
    }

  private:
    std::unordered_map<const void*, void*> m_Copies;
};

// Bodies must already be noted, or a and b come out null.
template <class Joint>
void CloneJoints(CopyMap& copies, const QV7_Collection<Joint>& source, QV7_Collection<Joint>& target)
{
    for (const Joint* joint : source)
    {
        Joint* copy = copies.Copy(target, joint);
        copy->a = copies.Of(joint->a);
        copy->b = copies.Of(joint->b);
    }
}

template <class Primitive>
void ClonePrimitives(CopyMap& copies, const QV7_Collection<Primitive>& source,
                     QV7_Collection<Primitive>& target)
{
    for (const Primitive* primitive : source)
        copies.Copy(target, primitive)->owner = copies.Of(primitive->owner);
}

// Copied field by field, leaving the copy's primitives list empty. Clone then rebuilds it to point
// at the clone's own primitives. Run-time fields are carried over unchanged.
void CloneBody(const PhysicsBodyDef& body, PhysicsBodyDef& copy)
{
    std::memcpy(copy.name, body.name, sizeof copy.name);
    copy.mass = body.mass, copy.word = body.word, copy.factor = body.factor;
    copy.role = body.role, copy.id2 = body.id2, copy.id3 = body.id3;
    std::memcpy(copy.centre, body.centre, sizeof copy.centre);
    copy.body = body.body;
    copy.drivenWheel = body.drivenWheel, copy.steeredWheel = body.steeredWheel;
    copy.lastPart = body.lastPart, copy.wheelIndex = body.wheelIndex;
    copy.owner = body.owner, copy.partIndexCopy = body.partIndexCopy;
    copy.massProperties = body.massProperties;
}
} // namespace

BuggyPhysicsDefinition* BuggyPhysicsDefinition::Clone() const
{
    // The unique_ptr frees a partial clone if any step throws. release hands ownership to the
    // caller.
    std::unique_ptr<BuggyPhysicsDefinition> clone(new BuggyPhysicsDefinition());
    CopyMap copies;
    clone->word = word;
    // Bodies go first so that primitive owners and joint ends can map to them.
    for (const PhysicsBodyDef* body : bodies)
    {
        PhysicsBodyDef* copy = clone->bodies.Add();
        CloneBody(*body, *copy);
        copies.Note(body, copy);
    }
    ClonePrimitives(copies, boxes, clone->boxes);
    ClonePrimitives(copies, spheres, clone->spheres);
    ClonePrimitives(copies, cylinders, clone->cylinders);
    // The copy's bodies point at the copy's primitives: racer construction
    // may write to a primitive, and the database's must stay as read.
    for (int i = 0; i < bodies.count; ++i)
        for (const PrimitiveRef* reference : bodies[i]->primitives)
        {
            // References are rebuilt in the same order and by body index, so clone body i matches
            // original body i.
            PrimitiveRef* copy = clone->bodies[i]->primitives.Add();
            copy->kind = reference->kind;
            copy->record = copies.Of(static_cast<const void*>(reference->record));
        }
    CloneJoints(copies, ballJoints, clone->ballJoints);
    CloneJoints(copies, hingeJoints, clone->hingeJoints);
    CloneJoints(copies, sliderJoints, clone->sliderJoints);
    CloneJoints(copies, universalJoints, clone->universalJoints);
    CloneJoints(copies, hinge2Joints, clone->hinge2Joints);
    CloneJoints(copies, motorJoints, clone->motorJoints);
    // Copied after every joint list, so each reference finds its joint's copy.
    for (const JointRef* reference : jointOrder)
    {
        JointRef* copy = clone->jointOrder.Add();
        copy->kind = reference->kind;
        copy->record = copies.Of(static_cast<const void*>(reference->record));
    }
    for (const PhysicsNameRecord* marker : markers)
        copies.Copy(clone->markers, marker);
    return clone.release();
}

// Only the markers are searched. Among markers with the same name, the first wins.
const PhysicsNameRecord* BuggyPhysicsDefinition::FindBody(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    for (const PhysicsNameRecord* marker : markers)
        if (strcasecmp(marker->name, name) == 0)
            return marker;
    return nullptr;
}
