/*
 * Gives each waking clone one hull and that hull's smoke.
 */
#include "game/scenes/ship_model_chooser.h"

#include "engine/render/particle_system.h"
#include "game/flight/warship.h"

void ShipModelChooser::Awake() {
    // Without a counter the index is 0, which makes a carrier whenever carrierEvery is positive.
    const int index = clonesMade ? (*clonesMade)++ : 0;
    const bool isCarrier = carrierEvery > 0 && index % carrierEvery == 0;
    if (carrier) carrier->SetActive(isCarrier);
    if (destroyer) destroyer->SetActive(!isCarrier);
    if (Warship* ship = GetComponent<Warship>()) ship->smokeParticle = isCarrier ? carrierSmoke : destroyerSmoke;
}
