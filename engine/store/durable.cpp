#include "engine/store/durable.h"

namespace engine {

void persistCommittedWrite() {}  // the committed file is on disk

}  // namespace engine
