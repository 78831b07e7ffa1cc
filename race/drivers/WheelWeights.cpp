// The drivers' weight transfer on the racer's wheel bodies.
#include "race/drivers/WheelWeights.h"

#include "race/buggies/BuggyPhysicsDefinition.h"
#include "race/physics/QV7_Buggy.h"

namespace wheelweights
{
// Every frame, each wheel whose definition has a positive mass is reset to kWheelMass, and
// dMassAdjust keeps the definition's inertia shape. A wheel with no body or definition keeps its
// mass.
void TransferWeight(QV7_Buggy& racer)
{
    const dBodyID wheels[4] = {racer.rearWheelBodies[0], racer.rearWheelBodies[1], racer.frontWheelBodies[0],
                               racer.frontWheelBodies[1]};
    for (int i = 0; i < 4; ++i)
    {
        const PhysicsBodyDef* definition = racer.partDefinitions[i];
        if (!wheels[i] || !definition || !(definition->massProperties.mass > 0))
            continue;
        dMass mass = definition->massProperties;
        dMassAdjust(&mass, kWheelMass);
        dBodySetMass(wheels[i], &mass);
    }
    // Each steered joint's axis-1 velocity is zeroed on every call.
    for (dJointID joint : racer.steeredJoints)
        if (joint)
            dJointSetHinge2Param(joint, dParamVel, 0);
}
} // namespace wheelweights
