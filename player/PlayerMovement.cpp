#include "player/PlayerMovement.h"

#include "core/Health.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT_ENUM(MoveState, IDLE, STUNNED, WALKING, RUNNING, AIRBORNE, CLIMBING, SWIMMING,
                    MOUNTED, MOUNTED_AIRBORNE, MOUNTED_SLIDING, MOUNTED_SWIMMING, DEAD, ATTACKING);
ROLVEX_REFLECT(PlayerMovement, MonoBehaviour, targetFollow, state, target, targetH);
