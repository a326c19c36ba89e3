/*
 * Reports super-user rights by checking for an effective user id of zero.
 */
#include "platform/core/UserRights.h"

#include <unistd.h>

namespace platform {

bool runsAsSuperUser()
{
    return geteuid() == 0;
}

} // namespace platform
