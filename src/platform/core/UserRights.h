#pragma once

namespace platform {

// Whether the process runs with the super-user's rights (root here, an elevated administrator
// elsewhere).
bool runsAsSuperUser();

} // namespace platform
