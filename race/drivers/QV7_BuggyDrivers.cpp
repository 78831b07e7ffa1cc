// Driving controller attachment: the racer's driver and the budgets its
// model and parts give it, and the racer's driver read back as its kind.
#include "race/drivers/QV7_BuggyDrivers.h"

#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"

namespace
{
// Health grows with the model's chain; a later part of a type replaces what
// it assigns and adds to what it sums.
void FillBudgets(QV7_DriveController& driver, const QV7_DataBase_MeshObject* model,
                 const std::vector<const QV7_DataBase_MeshObject*>& parts)
{
    // Every budget is set from scratch before the parts are read, so parts only raise or replace
    // them: a model with chain count 3 starts at 130 health, and the engine starts at 10 power
    // before engine parts add to it.
    driver.healthMax = 100.0f + 10.0f * float(QV7_Buggy::ChainCount(model));
    driver.healthRegen = 0.0f;
    driver.enginePower = 10.0f;
    driver.energy = driver.energyMax = driver.energyRegen = 0.0f;
    for (const QV7_DataBase_MeshObject* part : parts)
    {
        if (!part)
            continue;
        const int chain = QV7_Buggy::ChainCount(part);
        // A part's level is its chain count plus one. A chain of 2 gives level 3: 12000 ms of
        // turbo, 5.4 more engine power, 60 energy or 3 energy regen. A repair part adds its bare
        // chain count, so a chain of 0 repairs nothing.
        const float level = float(chain + 1);
        switch (part->type)
        {
        case ITEM_REPAIR:
            driver.healthRegen += float(chain);
            break;
        case ITEM_TURBO:
            driver.turbo = driver.turboMax = level * 4000.0f;
            break;
        case ITEM_ENGINE:
            driver.enginePower += level * 1.8f;
            break;
        case ITEM_EXHAUST:
            driver.exhaustFitted = 1;
            break;
        case ITEM_POWER:
            driver.energyMax = level * 20.0f;
            break;
        case ITEM_ALTERNATOR:
            driver.energyRegen = level;
            break;
        default:
            break;
        }
    }
    // Health and energy start full, at the maxima the parts left.
    driver.health = driver.healthMax;
    driver.energy = driver.energyMax;
}
} // namespace

void AttachPlayerController(QV7_Buggy& racer, const std::vector<const QV7_DataBase_MeshObject*>& parts,
                            bool noTurbo)
{
    racer.controllerKind = QV7_Buggy::CONTROLLER_PLAYER;
    // The buggy pointer is set before the driver is seated, and the budgets are filled only after
    // seating.
    auto* driver = new QV7_PlayerController();
    driver->buggy = &racer;
    racer.Seat(driver);
    FillBudgets(*driver, racer.modelItem, parts);
    // This runs after FillBudgets, so it overrides any turbo part.
    if (noTurbo)
        driver->turbo = driver->turboMax = 0.0f;
}

void AttachAIController(QV7_Buggy& racer, const std::vector<const QV7_DataBase_MeshObject*>& parts)
{
    racer.controllerKind = QV7_Buggy::CONTROLLER_COMPUTER;
    auto* driver = new QV7_AIController();
    driver->buggy = &racer;
    racer.Seat(driver);
    FillBudgets(*driver, racer.modelItem, parts);
}

QV7_PlayerController* PlayerControllerOf(const QV7_Buggy& racer)
{
    QV7_DriveController* driver = racer.driver;
    // Kind is checked before the cast, so a racer with no driver, or with a driver of the other
    // kind, gives null.
    return driver && driver->Kind() == QV7_Buggy::CONTROLLER_PLAYER
               ? static_cast<QV7_PlayerController*>(driver)
               : nullptr;
}

QV7_AIController* ComputerControllerOf(const QV7_Buggy& racer)
{
    QV7_DriveController* driver = racer.driver;
    return driver && driver->Kind() == QV7_Buggy::CONTROLLER_COMPUTER ? static_cast<QV7_AIController*>(driver)
                                                                      : nullptr;
}
