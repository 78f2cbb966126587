/*
 * Keeps one process-wide pending completion, and each post overwrites it in place.
 */
#include "course/PendingRequest.h"

PendingRequestState& PendingRequest()
{
    static PendingRequestState pending;
    return pending;
}

void PostPendingRequest(int number, const QString& name)
{
    PendingRequest().number = number;
    PendingRequest().name = name;
}
