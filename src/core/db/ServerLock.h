#pragma once

#include "core/db/Statement.h"

#include <QString>

#include <memory>

// A lock on a name, held on a centre's server by a connection of its own for as long as
// the object lives (an advisory lock of the connection's session). The server lets go
// of it when the connection ends, however its process ended: a seat that is killed or
// loses its network never locks anyone out.
class ServerLock {
public:
    enum class Outcome { Taken, HeldElsewhere, Failed };

    ~ServerLock();
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

    // Never waits: HeldElsewhere when another connection holds it; `heldBy` then names
    // the seat that holds it (as the seat named its connection), where the server says.
    static std::unique_ptr<ServerLock> Take(const QString& connection, const QString& name, Outcome& outcome,
                                            EngineError& error, QString* heldBy = nullptr);
    // After the server went away: every lock of this process is held still, a lock
    // whose connection was lost taken again on a new one. HeldElsewhere when another
    // connection took one meanwhile (a later call tries again); Failed while the server
    // cannot be reached.
    static Outcome KeepAll(EngineError& error);

private:
    struct Connection;
    explicit ServerLock(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};
