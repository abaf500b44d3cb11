#include "game/scenes/ship_model_chooser.h"

#include "engine/render/particle_system.h"
#include "game/flight/warship.h"

void ShipModelChooser::Awake() {
    const int index = clonesMade ? (*clonesMade)++ : 0;
    const bool isCarrier = carrierEvery > 0 && index % carrierEvery == 0;
    if (carrier) carrier->SetActive(isCarrier);
    if (destroyer) destroyer->SetActive(!isCarrier);
    if (Warship* ship = GetComponent<Warship>()) ship->smokeParticle = isCarrier ? carrierSmoke : destroyerSmoke;
}

void ShipModelChooser::RemapReferences(const engine::CloneMap& _map) {
    carrier = _map.Remap(carrier);
    destroyer = _map.Remap(destroyer);
    carrierSmoke = _map.Remap(carrierSmoke);
    destroyerSmoke = _map.Remap(destroyerSmoke);
}
