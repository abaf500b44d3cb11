// The aircraft models of the battle, shared by bodies, pilots and visuals.
//
// The member names are also how model templates are matched: a template whose
// object name contains "Grumman_F6F_Hellcat" is a Hellcat model. Nakajima_L2D
// is the friendly supply transport.
#pragma once

enum class AircraftType { Mitsubishi_A6M_Zero = 0, Grumman_F6F_Hellcat = 1, Nakajima_L2D = 2 };

// The member name of `_type`; "" for a value outside the list.
inline const char* AircraftTypeName(AircraftType _type) {
    switch (_type) {
        case AircraftType::Mitsubishi_A6M_Zero: return "Mitsubishi_A6M_Zero";
        case AircraftType::Grumman_F6F_Hellcat: return "Grumman_F6F_Hellcat";
        case AircraftType::Nakajima_L2D: return "Nakajima_L2D";
    }
    return "";
}
