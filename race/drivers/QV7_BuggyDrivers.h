// The drivers a racer is given: the player's or a computer's, seated in the
// racer with the budgets its model and parts give, and each racer's driver
// read back as its own kind. The racer itself (physics) knows only the seat.
#pragma once

#include <vector>

class QV7_AIController;
class QV7_Buggy;
class QV7_DataBase_MeshObject;
class QV7_PlayerController;

// A driver for the racer with its budgets filled from the model and the parts
// (item objects); a tutorial's player in lessons 0 and 1 gets no turbo.
void AttachPlayerController(QV7_Buggy& racer, const std::vector<const QV7_DataBase_MeshObject*>& parts,
                            bool noTurbo);
void AttachAIController(QV7_Buggy& racer, const std::vector<const QV7_DataBase_MeshObject*>& parts);

// The racer's driver when it is the player's (or a computer's); null otherwise.
QV7_PlayerController* PlayerControllerOf(const QV7_Buggy& racer);
QV7_AIController* ComputerControllerOf(const QV7_Buggy& racer);
