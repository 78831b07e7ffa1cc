// The live effects of a race's racers: what the drivers, the weapons, their
// shots, the contacts, the physics step and the racers' drawing show. Every
// request goes to the session's live-effect list, by the weapon-effect
// table's entry name or by the racer's row (its place in its group). The
// group owns one; the session hands it the live list when the list is
// loaded. Without a list, or for a racer with no row, nothing is made, and
// the racers drive, fire and take damage all the same.
#pragma once

#include "platform/d3dx/D3DXMath.h"
#include "world/PickupEffects.h"

class EffectInstance;
class EffectTemplate;
class QV7_Buggy;
class QV7_DataBase_MeshObject;
class QV7_EffectsListMap;
class QV7_PhysicsGroup;
struct WeaponEffectRequest;
struct WheelDust;

class RacerEffects : public PickupEffects
{
  public:
    explicit RacerEffects(const QV7_PhysicsGroup& group) : racers(group) {}
    RacerEffects(const RacerEffects&) = delete;
    RacerEffects& operator=(const RacerEffects&) = delete;

    // The effects of the racer's group; null for a racer in none.
    static RacerEffects* Of(const QV7_Buggy* racer);

    // ---- the drivers ----
    // A weapon-table effect at a point; a kept one is never deleted on its
    // own: the driver moves it and ends it.
    EffectInstance* Create(const char* name, const D3DXVECTOR3& at, float scale, bool kept);
    // Moves a kept effect; false once the list no longer has it.
    bool MoveKept(EffectInstance* effect, const D3DXVECTOR3& at);
    // A kept effect finishes and the list deletes it.
    void EndKept(EffectInstance* effect);
    // A kept effect that follows the racer from below its position (a
    // wreck's explosion), ended like any other kept effect.
    EffectInstance* CreateFollowing(const char* name, QV7_Buggy& racer, const D3DXVECTOR3& offset);
    // The transient effects riding on the racer go (a respawn); its own
    // row stays.
    void StopOwnerEffects(QV7_Buggy& racer);
    // One wheel's two dust sets (wheel 0-3), once a frame.
    void ShowWheelDust(QV7_Buggy& racer, int wheel, const WheelDust& dust);
    // The "Broken" smoke shown while it is active.
    void ShowBroken(QV7_Buggy& racer);

    // ---- contacts and crashes ----
    // An unshielded hit at point (render units).
    void Hit(const D3DXVECTOR3& point, float scale);
    // The struck racer's shield took a hit: the effect rides on the racer.
    void ShieldHit(QV7_Buggy& racer, const D3DXVECTOR3& point, float shield);
    // A racer alone into the scenery: the kick, the bump, the sound and the
    // full-size crash effect; with its shield up only the shield's hit.
    void Crash(QV7_Buggy& racer, const D3DXVECTOR3& point);
    // Every effect of a racer placed on the grid again.
    void RemoveOwnerEffects(QV7_Buggy& racer);

    // ---- weapons ----
    EffectInstance* CreateWeaponEffect(const WeaponEffectRequest& request);
    // A shot's effect moved to its new pose.
    void MoveWeaponEffect(EffectInstance* effect, const D3DXVECTOR3& position, const D3DXMATRIX& matrix);
    // One of the racer's slot effects ("Chaing", "Shield", "Shield jammer")
    // shown or hidden, with its scale and position when shown.
    void ShowSlotEffect(const QV7_Buggy& racer, const char* slot, bool shown, float scale,
                        const D3DXVECTOR3& position);
    // A shot's effect goes with the shot.
    void Remove(EffectInstance* effect);
    void Stars(const D3DXVECTOR3& position, float scale) override;

    // ---- the racers' drawing ----
    // The "Broken" smoke, the turbo flames and the model's own effect placed
    // from the attachment body (bodyPosition render units, rotation its turn).
    void PlaceBodyEffects(QV7_Buggy& racer, const D3DXVECTOR3& bodyPosition, const D3DXMATRIX& rotation,
                          const D3DXMATRIX& world, int brokenStrength);
    // The exhaust smoke at a mounted exhaust's markers.
    void PlaceExhaust(QV7_Buggy& racer, const QV7_DataBase_MeshObject& part, const D3DXMATRIX& partWorld);
    // The chain gun's flash at its first muzzle, along the aim.
    void PlaceChainFlash(QV7_Buggy& racer);

    // ---- the session ----
    // Every racer's row: exhaust smoke, turbo flames, the model's effect.
    void FillRows();
    // A racer joining a running race gets its row as those at the start did.
    void FillRow(QV7_Buggy& racer);
    // The racer's chassis turn, which the live list gives the effects
    // attached to a racer's body; false for a racer without a chassis.
    static bool ChassisTurn(const QV7_Buggy* racer, D3DXMATRIX* turn);

    // The session's live list; null until the race loads it.
    QV7_EffectsListMap* live = nullptr;

  private:
    int RowOf(const QV7_Buggy* racer) const;
    EffectTemplate* WeaponTemplate(const char* name) const;
    bool Alive(const EffectInstance* effect) const;
    EffectInstance* Spawn(EffectTemplate* effect, const D3DXVECTOR3& at, float scale, int autoDelete);
    EffectInstance* RacerSlot(QV7_Buggy& racer, const char* name);
    void PlaceTurboFlames(QV7_Buggy& racer, int row, const D3DXMATRIX& rotation, const D3DXMATRIX& world);

    const QV7_PhysicsGroup& racers;
};
