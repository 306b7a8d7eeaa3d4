#pragma once
// Clearance to post for a user who has announced a check run to the other users.
namespace klvmisc {

// Claims the posting for the signed-in user with the activity the own NETUSER row already
// shows (its posting state kept), testing and setting in one step as every posting guard
// does. PERMISSIONGRANTED := 1 when granted; otherwise it stays 0 and the user is told who
// is busy ("...|You may post when they are finished.", caption "Please Wait ...").
void GETPOSTINGCLEARANCE();

}  // namespace klvmisc
