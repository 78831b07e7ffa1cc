// Texts of the demo's English language file.
#include "tools/demo/DemoLanguage.h"

// Builds the language table as a list of groups, each a list of strings, where a string's position
// in its group is its entry number. Inserting or removing a string shifts the number of every
// later entry in that group. In group 0, for example, counting from zero gives Respawn 0,
// Accelerate 1 and so on up to Shoot 6.
LanguageGroups DemoLanguageGroups()
{
    // Groups go in by push_back, so the first one pushed is group 0 and the second is group 1;
    // swapping the two calls swaps the group numbers.
    LanguageGroups groups;
    // Group 0: the action names, by language entry.
    groups.push_back({"Respawn",         "Accelerate",
                      "Turbo",           "Reverse",
                      "Steer Left",      "Steer Right",
                      "Shoot",           "Hand Brake",
                      "Shield",          "Jammer",
                      "Select Weapon 1", "Select Weapon 2",
                      "Select Weapon 3", "Select Weapon 4",
                      "Select Weapon 5", "Camera Mode 1",
                      "Camera Mode 2",   "Camera Mode 3",
                      "Hide HUD",        "Pause",
                      "Screenshot",      "Horn",
                      "Team Chat",       "All Chat",
                      "Next Weapon",     "Previous Weapon"});
    // Group 1: the tutorial's instructions by lesson and step; each %s is
    // the name of a bound key, in the order the lesson gives them. Every key
    // a panel names stands in brackets, spelt as the controls list spells
    // it, so that KEY S reads as a key's name as RIGHT CONTROL does.
    groups.push_back({
        // Driving
        "Welcome to the driving school! Try the controls: [%s] accelerates, [%s] and [%s] steer and [%s] "
        "brakes and reverses. Use each of them once.\r\n\r\nPress [KEY T] to close this panel, and again to "
        "read it later.",
        "Now drive through the next checkpoint. When you are stuck or upside down, [%s] puts you back at the "
        "last checkpoint you passed: drive through the checkpoint, then press [%s].\r\n\r\n([%s] works only "
        "after a checkpoint.)",
        "Pass one more checkpoint, then take a sharp turn with the hand brake: hold [%s] while you steer. "
        "Press [%s] once after the checkpoint to go on.",
        "Well done. Now drive a whole lap: follow the arrow over your buggy from checkpoint to checkpoint "
        "until you cross the finish again.",
        "Lap completed! You have learnt to drive. Press any key to leave the lesson.",
        // Targets
        "Time to shoot. A red and white target stands ahead where the road bends: keep to the road, point "
        "your buggy at it and press [%s] to fire. Only the red and white target counts in this step.",
        "Round one: hit ten targets within a minute and a half; red and white and blue and white ones count. "
        "They stand where the road points: keep to the road and hold [%s] down all the way. Every target "
        "counts once. The time left shows at the bottom left.",
        "The last round: hit 27 targets within three minutes. Every target counts now, the black and yellow "
        "ones as well. Keep to the road and keep firing.",
        "A sharpshooter! You have finished the shooting lesson. Press any key to leave it.",
        "Not enough targets this time. Try again: ten targets within a minute and a half.",
        "Not enough targets this time. Try again: 27 targets within three minutes.",
        // Equipment
        "Your buggy carries a shield: it soaks up hits while it is up, and draws on your power. Press "
        "[%s] to raise it, then press the same key again to lower it.",
        "The jammer sends out a wave that drains the power of the buggies it reaches. Press [%s] to send one "
        "out. A wave takes a lot of power: if the screen says Low power, wait a moment and press it again.",
        "The turbo gives you a burst of speed, but only while you accelerate. Hold [%s] and the accelerator "
        "together for two seconds; your turbo is kept full here.",
        "Now an opponent races you. Wreck his buggy before he completes a lap.",
        "Now beat your opponent in a race: complete a lap before he does.",
        "You beat your opponent! The equipment lesson is done. Press any key to leave it.",
        "Your opponent completed a lap first. Try again: wreck him before he gets round.",
        "Your opponent completed his lap first. Try again: finish the lap before him.",
        // Racing
        "A race of two laps against three opponents. Finish first to pass the lesson.",
        "You won the race! You are ready for the championship. Press any key to leave the lesson.",
        "You did not finish first. The race starts again from the grid.",
    });
    // Group 1 holds 22 entries in lesson order: Driving at 0 to 4, Targets at 5 to 10, Equipment
    // at 11 to 18 and Racing at 19 to 21. The number of %s markers differs from text to text. The
    // first Driving text has four, the respawn text three and the hand brake text two. The closing
    // and retry texts have none, so whatever fills them must supply exactly as many key names as
    // the chosen text has markers.
    return groups;
}

// Writes the table under the fixed name LANG.lng and passes on whatever WriteLanguageFile returns.
bool WriteDemoLanguage(const std::string& dataDir)
{
    // The path is plain string concatenation, so dataDir must already end in its separator.
    return WriteLanguageFile(dataDir + "LANG.lng", DemoLanguageGroups());
}
