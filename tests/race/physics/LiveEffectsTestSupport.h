// A race's live-effect list for the tests of what the racers show: every
// weapon-table entry is a template of its own name, and the racers' own
// slots (shield, "Broken", turbo...) are made on request. A group handed
// the list shows its racers' effects there, where a test reads them back.
#pragma once

#include "effects/EffectInstance.h"
#include "effects/QV7_EffectsListMap.h"
#include "race/physics/QV7_PhysicsGroup.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace effectstest
{
class LiveEffects
{
  public:
    LiveEffects()
    {
        for (int i = 0; i < kWeaponEffects; ++i)
            if (kWeaponEffectNames[i])
                list.m_WeaponEffects.entries[i] = Template(kWeaponEffectNames[i]);
    }
    // The group's racers show their effects here from now on.
    void HandTo(QV7_PhysicsGroup& group) { group.effects.live = &list; }

    // A template of that name of the test's own (for the racers' slots).
    EffectTemplate* Template(const char* name)
    {
        EffectTemplate& made = templates.emplace_back();
        std::strncpy(made.name, name, sizeof(made.name) - 1);
        return &made;
    }
    EffectInstance* Slot(const char* name) { return list.CreateInstance(Template(name), 0); }

    // The template names of the live instances, oldest first.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const EffectInstance* e : list.m_Instances)
            names.emplace_back(e->m_Template->name);
        return names;
    }
    // The newest live instance of a template name; null when none.
    EffectInstance* Newest(const char* name) const
    {
        for (int i = list.m_Instances.Count() - 1; i >= 0; --i)
            if (std::strcmp(list.m_Instances[i]->m_Template->name, name) == 0)
                return list.m_Instances[i];
        return nullptr;
    }
    // Every live instance goes (a test's fresh start).
    void Clear()
    {
        while (list.m_Instances.Count() > 0)
            list.DeleteInstance(list.m_Instances[list.m_Instances.Count() - 1]);
    }
    int Count(const char* name) const
    {
        int count = 0;
        for (const EffectInstance* e : list.m_Instances)
            count += std::strcmp(e->m_Template->name, name) == 0 ? 1 : 0;
        return count;
    }

    // Before the list: its instances go before their templates.
    std::deque<EffectTemplate> templates;
    QV7_EffectsListMap list;
};
} // namespace effectstest
