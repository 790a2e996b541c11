#pragma once
// Where a committed settings write goes to outlive the process. On a desktop
// the committed file is that place already; a page keeps its files in memory
// and copies them to the browser's persistent storage.

namespace engine {

/// Called after every committed write or removal of the settings store.
void persistCommittedWrite();

}  // namespace engine
