#pragma once
// The stand-in game server: the game's form POSTs on "/", GET downloads from
// the seed folder, and fault injection through POST "/__control". Runs on
// its own threads, so tests can start it in-process on port 0.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/faults.h"
#include "server/pinned_clock.h"
#include "server/wire.h"

namespace bwserver {

// An account installed at start for one login id, from a file in the form
// of the seed's new_account.json.
struct AccountSeed {
    std::string login_id;  // the id the client logs in with
    std::string file;
};

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;          // 0: any free port (see GameServer::Port)
    std::string data_dir;  // player accounts; made when missing
    std::string seed_dir;  // version, design data, event data, new account, archives
    // The request salt of the hashed actions (8 lower-case letters). There
    // is no default: Start refuses to run without one.
    std::string salt;
    // UTC seconds; the system clock when empty. Times in answers are this
    // converted to the game's scale (ClientScaleTime).
    std::function<long long()> utc_clock;
    // When set, the server's UTC clock reads `instant` at wall time `wall`
    // and advances with the wall time, which is then `utc_clock` (or the
    // system clock).
    std::optional<PinnedClock> pinned_clock;
    // Accounts installed at start, each for its login id, unless that login
    // already has an account in the data folder (kept as it is). Every
    // mail's "register_date", every mine's "update_time" and the user's
    // clocks are set to the server's now.
    std::vector<AccountSeed> account_seeds;
    // One line per request and the start-up warnings; called from the
    // server's threads, one call at a time. Nothing is logged when empty.
    std::function<void(const std::string&)> log;
    bool control = true;  // serve the loopback control endpoint
    std::vector<Fault> faults;
    size_t max_body_bytes = 16 * 1024 * 1024;
};

class GameServer {
public:
    explicit GameServer(ServerOptions options);
    ~GameServer();  // stops
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Reads the seed and the accounts, binds and starts serving. False with
    // a message when the seed is unusable or the port cannot be bound.
    bool Start(std::string* error);
    // Stops serving and joins the server thread; the accounts stay on disk.
    void Stop();
    bool IsRunning() const;

    int Port() const;
    // "http://127.0.0.1:<port>/": the game's server address.
    std::string BaseUrl() const;

    void AddFault(const Fault& fault);
    void ClearFaults();
    std::vector<Fault> Faults() const;

    // The account file's JSON text (as last written); false when none.
    bool ReadAccount(long long uuid, std::string* json) const;
    // The same looked up by the id a client logs in with.
    bool ReadAccountByLogin(const std::string& login_id, std::string* json,
                            long long* uuid = nullptr) const;

    // Reads the seed folder again (design data, event data, new account,
    // manifest, versions).
    bool ReloadSeed(std::string* error);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bwserver
