// What the program's command line asks of the game: a pilot that flies the
// battle by itself and a time at which the player's aircraft is lost, so tests
// and tools can watch whole matches headless. Set once before the first scene
// loads; the battle builder copies them into its scene. Never stored.
#pragma once

struct RunFlags {
    // A simple pilot replaces the player's input: it turns towards the nearest
    // living enemy and fires when that enemy sits in its firing cone.
    bool autopilot = false;
    // Match time in seconds at which the player's aircraft takes lethal damage;
    // below 0: never.
    float endAfter = -1.0f;
};

void SetRunFlags(const RunFlags& _flags);
const RunFlags& GetRunFlags();
