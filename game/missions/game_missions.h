// The mission director's shared vocabulary: which kind of mission is running.
//
// Only the mission kinds live here for now; the director itself (choosing,
// setting up and judging missions) joins this class later.
#pragma once

class GameMissions {
public:
    enum class MissionType { none = 0, fight = 1, escort = 2, locate = 3 };
};
