/*
 * Sends the game's server requests one at a time and hands each answer to the code that asked.
 * AddQueue stores a request in queue_; the per-frame update moves the front one into current_, has
 * it encoded as JSON, wraps that in a form and posts it. ready_ stays false from Send until
 * Finish, so no other request leaves while an answer is awaited or a failed transfer is resent.
 * RequestCallback decodes a good answer into the codec's shared document, then Finish runs the
 * request's callback. Request and answer bodies are masked before they are logged.
 */
#include "app/network.h"

#include "core/data_reading.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/document.h"
#include "app/json_helper.h"
#include "core/config.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"

namespace {

// Pairs a number with the name that travels as the request's tag. getResultData turns the tag back
// into a number, so names must be unique; an action without an entry goes out with an empty tag
// and comes back as -1.
struct ActionName {
    int action;
    const char* name;
};

// Every action in use, by number.
constexpr ActionName kActionNames[] = {
    {ServerAction::Version_Check, "Version_Check"},
    {ServerAction::Login, "Login"},
    {ServerAction::Get_Userdata, "Get_Userdata"},
    {ServerAction::Get_Eventdata, "Get_Eventdata"},
    {ServerAction::Update_User, "Update_User"},
    {ServerAction::Upgrade_Money_Lv, "Upgrade_Money_Lv"},
    {ServerAction::Upgrade_Touch_Lv, "Upgrade_Touch_Lv"},
    {ServerAction::Stage_Clear, "Stage_Clear"},
    {ServerAction::Change_Cur_Stage, "Change_Cur_Stage"},
    {ServerAction::Upgrade_Mastery_Lv, "Upgrade_Mastery_Lv"},
    {ServerAction::Change_Character_Place, "Change_Character_Place"},
    {ServerAction::Skill_Use, "Skill_Use"},
    {ServerAction::Change_Weapon, "Change_Weapon"},
    {ServerAction::Daily_Quest_Reward, "Daily_Quest_Reward"},
    {ServerAction::Random_Box_Open, "Random_Box_Open"},
    {ServerAction::Get_Postdata, "Get_Postdata"},
    {ServerAction::Post_Reward, "Post_Reward"},
    {ServerAction::Add_Cash, "Add_Cash"},
    {ServerAction::Add_Character_Stone, "Add_Character_Stone"},
    {ServerAction::Add_Weapon_Stone, "Add_Weapon_Stone"},
    {ServerAction::Upgrade_Character, "Upgrade_Character"},
    {ServerAction::Upgrade_Weapon, "Upgrade_Weapon"},
    {ServerAction::Money_Fill, "Money_Fill"},
    {ServerAction::Exchange_Coin, "Exchange_Coin"},
    {ServerAction::Get_Resource_List, "Get_Resource_List"},
    {ServerAction::Start_World, "Start_World"},
    {ServerAction::World_Clear, "World_Clear"},
    {ServerAction::Get_MineData, "Get_MineData"},
    {ServerAction::World_StageFail, "World_StageFail"},
    {ServerAction::Mine_Data_Update, "Mine_Data_Update"},
    {ServerAction::Mine_Open, "Mine_Open"},
    {ServerAction::Mine_Reward, "Mine_Reward"},
    {ServerAction::Mine_Place, "Mine_Place"},
    {ServerAction::Wakeup_Character, "Wakeup_Character"},
    {ServerAction::Fairy_Shop_Open, "Fairy_Shop_Open"},
    {ServerAction::Get_Shop_Data, "Get_Shop_Data"},
    {ServerAction::Reset_Shop_List, "Reset_Shop_List"},
    {ServerAction::Purchase_Shop_List, "Purchase_Shop_List"},
    {ServerAction::Tutorial_Progress, "Tutorial_Progress"},
    {ServerAction::World_Ticket_Use, "World_Ticket_Use"},
    {ServerAction::Buy_Stamina, "Buy_Stamina"},
    {ServerAction::Get_World_Data, "Get_World_Data"},
    {ServerAction::Reward_World, "Reward_World"},
    {ServerAction::Event_Push_OnOff, "Event_Push_OnOff"},
    {ServerAction::Get_InappOtpKey, "Get_InappOtpKey"},
    {ServerAction::Reward_InappBuy, "Reward_InappBuy"},
    {ServerAction::Restore_InappBuy, "Restore_InappBuy"},
    {ServerAction::Change_Native_Login, "Change_Native_Login"},
    {ServerAction::Rebirth, "Rebirth"},
    {ServerAction::Random_Statue_Open, "Random_Statue_Open"},
    {ServerAction::Statue_Remove, "Statue_Remove"},
    {ServerAction::Statue_Upgrade, "Statue_Upgrade"},
    {ServerAction::Worldboss_Result, "Worldboss_Result"},
    {ServerAction::Get_Ranking, "Get_Ranking"},
    {ServerAction::Start_Worldboss, "Start_Worldboss"},
    {ServerAction::Get_Ranker, "Get_Ranker"},
    {ServerAction::Get_Worldboss_Reward, "Get_Worldboss_Reward"},
    {ServerAction::Change_NickName, "Change_NickName"},
    {ServerAction::Get_Ranker_Medal, "Get_Ranker_Medal"},
    {ServerAction::Get_Ranking_Medal, "Get_Ranking_Medal"},
    {ServerAction::Get_Ranker_Yesterday, "Get_Ranker_Yesterday"},
};

// Bytes that qURLencode leaves as they are. Characters with a meaning in a form, such as &, =, +
// and %, are not among them, so JSON text cannot end its field early.
bool IsUrlSafe(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '.' || c == '/' || c == ':' || c == '@' || c == '\\' || c == '_';
}

// ---- secret masking for the log lines ----

bool IsSpace(char c) {
    // The four blanks JSON allows between tokens.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Index just past the closing quote of the string that opens at `start`, or
// the text's end for an unterminated one.
size_t StringEnd(const std::string& text, size_t start) {
    size_t i = start + 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            // Steps over the escaped character as well, so \" does not end the string. A backslash
            // at the very end moves i past the size, which ends the loop and returns the text's
            // end.
            i += 2;
        } else if (text[i] == '"') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return text.size();
}

// Value of one hex digit in either case, or -1 for any other character: 'c' gives 99 - 97 + 10 =
// 12.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The characters of a JSON string token (quotes included in `token`), so
// that an escaped key still names its member. Characters beyond ASCII only
// need to differ from the secret keys, so they become '?'.
std::string StringContent(const std::string& text, size_t start, size_t end) {
    std::string out;
    size_t last = end;
    // The closing quote is dropped only if there is one, since an unterminated token runs to the
    // text's end. The length test keeps a lone opening quote from being taken for its own closing
    // one.
    if (last > start + 1 && text[last - 1] == '"') {
        --last;
    }
    for (size_t i = start + 1; i < last; ++i) {
        char c = text[i];
        // A backslash with nothing after it inside the token escapes nothing and is kept as it is.
        if (c != '\\' || i + 1 >= last) {
            out.push_back(c);
            continue;
        }
        char e = text[++i];
        switch (e) {
            case 'u': {
                int value = 0;
                // i stands on the 'u', so the four digits are i + 1 to i + 4 and the last must lie
                // before the token's end.
                bool ok = i + 4 < last;
                for (int k = 1; ok && k <= 4; ++k) {
                    int h = HexValue(text[i + k]);
                    ok = h >= 0;
                    value = value * 16 + (h < 0 ? 0 : h);
                }
                // After a malformed escape i stays on the 'u', so the characters behind it are
                // read as ordinary text.
                if (!ok) {
                    out.push_back('?');
                    break;
                }
                i += 4;
                out.push_back(value < 0x80 ? static_cast<char>(value) : '?');
                break;
            }
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            default:
                out.push_back(e);  // \" \\ \/
                break;
        }
    }
    return out;
}

// The match is exact and case-sensitive. "name" is secret for Change_Native_Login only and stays
// readable in the logs of other actions.
bool IsSecretKey(const std::string& key, int action) {
    return key == "id" || key == "otp" || key == "receipt" || key == "signature" ||
           (action == ServerAction::Change_Native_Login && key == "name");
}

// The ints of a merged upgrade's payload, when it has as many as its action
// needs (a short payload is never merged: the encoder refuses it later).
bool HasInts(const HttpRequestData& request, size_t count) {
    return request.payload != nullptr && request.payload->ints.size() >= count;
}

}  // namespace

Network* Network::net = nullptr;

// Creates the queue on the first call. The destructor clears net, so a call after that builds a
// new one.
Network* Network::getInstance() {
    if (net == nullptr) {
        net = new Network();
        net->Init();
    }
    return net;
}

// The three number lists decide how an action is treated: sent with a hash, put at the front of
// the queue, or folded into a waiting twin. Construction also registers the per-frame update, so
// the queue starts running without further setup.
Network::Network()
    : serverAddress_(Config::ServerAddress()),
      hashed_{9, 10, 11, 12, 14, 19, 22, 23, 24, 33, 36, 47, 60},
      frontQueued_{20, 32, 34, 43, 46, 49},
      merged_{11, 14},
      alive_(std::make_shared<char>(0)) {
    eng::HttpClient::Instance().SetReadTimeout(kReadTimeout);
    // A plain owner, not the node: the queue runs whatever scene runs.
    eng::Director::Instance().getScheduler().scheduleUpdate(static_cast<const void*>(this), 0,
                                                            [this](float dt) { update(dt); });
}

Network::~Network() {
    // The scheduler knows the update by this same pointer. Without the removal it would call a
    // lambda holding a destroyed object.
    eng::Director::Instance().getScheduler().unscheduleUpdate(static_cast<const void*>(this));
    // Dropped before the client is destroyed, so a response callback that still ran would find its
    // weak pointer expired and leave this object alone.
    alive_.reset();
    // Abandons a transfer still running; its callback is never called.
    eng::HttpClient::DestroyInstance();
    // Another Network object being destroyed must not clear the shared instance.
    if (net == this) {
        net = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Names and wire format

std::string Network::actionToString(int action) {
    // A linear search; an unknown number falls through to an empty name.
    for (const ActionName& entry : kActionNames) {
        if (entry.action == action) {
            return entry.name;
        }
    }
    return std::string();
}

// The exact inverse of actionToString. A null or unknown name is reported and gives -1.
int Network::stringToAction(const char* name) {
    if (name != nullptr) {
        for (const ActionName& entry : kActionNames) {
            if (std::strcmp(entry.name, name) == 0) {
                return entry.action;
            }
        }
    }
    // The name is outside text: it goes in as an argument, never as the format.
    Document::ShowMessage("ERROR--Not Add Server Action To String(%s)",
                          name != nullptr ? name : "");
    return -1;
}

// Works byte by byte, so UTF-8 text becomes one %XX group per byte: {"a":1} turns into
// %7B%22a%22:1%7D. Null gives an empty text.
std::string Network::qURLencode(const char* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    static const char kHex[] = "0123456789ABCDEF";
    // Each byte grows to three characters at most, so the buffer never has to be enlarged.
    out.reserve(std::strlen(text) * 3);
    for (const char* p = text; *p != '\0'; ++p) {
        // Must be unsigned: a negative char would give a negative index into kHex after the shift.
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsUrlSafe(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

// The hash is computed from the plain JSON, not from its URL-encoded form, so it covers the text
// as it stands once the field is decoded.
std::string Network::MakeFormBody(int action, const std::string& json) const {
    std::string form = "index=" + std::to_string(action) + "&data=" + qURLencode(json.c_str());
    if (IsHashedAction(action)) {
        form += "&hash=" + Document::Encryption(json);
    }
    return form;
}

// Scans for strings instead of parsing, so it also copes with text that is not valid JSON. A
// string followed by a colon is a key; if it is secret and its value is a string, the value is
// replaced by kMasked. Thus {"id":"abc","n":1} keeps everything except abc.
std::string Network::MaskSecrets(const std::string& text, int action) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out.push_back(text[i++]);
            continue;
        }
        size_t end = StringEnd(text, i);
        out.append(text, i, end - i);
        size_t colon = end;
        while (colon < text.size() && IsSpace(text[colon])) {
            ++colon;
        }
        // A string value is followed by a comma, a bracket or the end, so only a key passes this
        // test.
        bool isKey = colon < text.size() && text[colon] == ':';
        if (isKey && IsSecretKey(StringContent(text, i, end), action)) {
            size_t value = colon + 1;
            while (value < text.size() && IsSpace(text[value])) {
                ++value;
            }
            if (value < text.size() && text[value] == '"') {
                // Copies the colon and the blanks around it, so the logged text keeps its layout.
                out.append(text, end, value - end);
                out.push_back('"');
                out.append(kMasked);
                out.push_back('"');
                // Resumes behind the whole value; escaped quotes inside it are skipped by
                // StringEnd, so no tail of the secret leaks into the line.
                i = StringEnd(text, value);
                continue;
            }
        }
        i = end;
    }
    return out;
}

// The length is passed explicitly, so zero bytes inside the answer do not cut it short.
std::string Network::getStringToBuffer(const std::vector<char>* buffer) {
    if (buffer == nullptr || buffer->empty()) {
        return std::string();
    }
    return std::string(buffer->data(), buffer->size());
}

// ---------------------------------------------------------------------------
// The queue

void Network::AddQueue(int action, std::unique_ptr<HttpPayload> payload, HttpCallback callback,
                       int sceneType) {
    auto request = std::make_unique<HttpRequestData>();
    request->action = action;
    request->callback = std::move(callback);
    request->sceneType = sceneType;
    request->payload = std::move(payload);

    // Tested before merging, so these actions are never folded. Each goes ahead of everything
    // waiting, including earlier ones of its kind: A then B leaves as B, A.
    if (IsFrontQueuedAction(action)) {
        queue_.push_front(std::move(request));
        return;
    }
    // The merge only reads the new request; on 0 its levels and price are already in the queued
    // one, and it is destroyed on return.
    if (IsMergedAction(action) && UpgradeRequestMerge(request.get()) == 0) {
        return;  // folded into a queued twin; the new callback is dropped
    }
    queue_.push_back(std::move(request));
}

// Tries to add a waiting upgrade to one already queued, returning 0 when it was folded in and 1
// when the caller must queue it. The request in flight is in current_, not in queue_, so one that
// has been sent is never altered.
int Network::UpgradeRequestMerge(HttpRequestData* request) {
    const int action = request->action;
    // Levels, then the price's mantissa and unit, after the leading values.
    size_t lead = 0;
    if (action == ServerAction::Upgrade_Touch_Lv) {
        lead = 0;
    } else if (action == ServerAction::Upgrade_Mastery_Lv) {
        lead = 1;  // the mastery index
    } else {
        // An action marked for merging but without a payload layout here is simply queued.
        return 1;
    }
    // The layout needs lead + 3 ints: three for a touch upgrade, four for a mastery upgrade.
    if (!HasInts(*request, lead + 3)) {
        return 1;
    }
    const std::vector<int>& fresh = request->payload->ints;
    for (std::unique_ptr<HttpRequestData>& queued : queue_) {
        // The scene must match too, because the surviving callback runs only in the scene type of
        // its own request.
        if (queued->action != action || queued->sceneType != request->sceneType) {
            continue;
        }
        if (!HasInts(*queued, lead + 3)) {
            continue;
        }
        std::vector<int>& old = queued->payload->ints;
        if (lead == 1 && old[0] != fresh[0]) {
            continue;  // another mastery
        }
        // Prices are added as Number values because mantissas of different units cannot be summed
        // directly.
        Number price =
            Number(old[lead + 1], old[lead + 2]) + Number(fresh[lead + 1], fresh[lead + 2]);
        // For mastery 5, queued {5, 1, ...} and new {5, 2, ...} become {5, 3, ...}: the index
        // stays and the levels add up.
        old[lead] += fresh[lead];
        old[lead + 1] = price.mantissa;
        old[lead + 2] = price.unit;
        return 0;
    }
    return 1;
}

// Drops waiting requests without calling their callbacks. current_ is untouched, so a request
// already sent still gets its answer.
void Network::ClearQueue() {
    queue_.clear();
}

// ---------------------------------------------------------------------------
// Sending

void Network::update(float dt) {
    // Starts at most one request per frame, and none while an answer is awaited.
    if (ready_ && !queue_.empty()) {
        doAction();
    }
    // An exit request is held back until the queue is empty. The flag is cleared first, so one
    // request leads to one GameExit call.
    if (exitRequested_ && queue_.empty()) {
        exitRequested_ = false;
        Document::getInstance()->GameExit();
    }
}

void Network::doAction() {
    if (!ready_ || queue_.empty()) {
        return;
    }
    // From here the request belongs to current_ and no longer counts as queued, so the duplicate
    // checks find only other requests of the same action.
    current_ = std::move(queue_.front());
    queue_.pop_front();
    retryCount_ = 0;
    if (!Encoding(current_.get())) {
        // Nothing was sent, so there is nothing to resend: the asking code
        // learns of it as of any failure that leaves the state unchanged.
        HttpResultData result;
        result.action = current_->action;
        result.errorText = "request not sent: the codec refused " +
                           actionToString(current_->action) + "(" +
                           std::to_string(current_->action) + ")";
        result.isDuplicateQueued = false;
        for (const std::unique_ptr<HttpRequestData>& queued : queue_) {
            if (queued->action == current_->action) {
                result.isDuplicateQueued = true;
                break;
            }
        }
        eng::Log("XXX--- HTTP FAIL ------ \n%s", result.errorText->c_str());
        Finish(std::move(result));
        return;
    }
    // The form is kept in a member so that a resend posts the same text without encoding again.
    formBody_ = MakeFormBody(current_->action, current_->body);
    Send();
}

// Posts formBody_ for current_. Used for the first attempt and for each resend, so it leaves
// retryCount_ alone.
void Network::Send() {
    if (!current_) {
        return;
    }
    const int action = current_->action;
    eng::HttpRequest request;
    request.method = eng::HttpMethod::Post;
    request.url = serverAddress_;
    request.tag = actionToString(action);
    request.body = formBody_;
    // The response callback holds only a weak pointer; a strong one would keep the token alive
    // after the destructor releases it.
    std::weak_ptr<char> alive = alive_;
    request.callback = [this, alive](const eng::HttpResponse& response) {
        if (alive.lock()) {
            RequestCallback(response);
        }
    };
    // Closes the queue before the request is handed over; Finish opens it again.
    ready_ = false;
    eng::HttpClient::Instance().Send(std::move(request));
    eng::LogText("--->>> HTTP REQUEST ------(" + std::to_string(action) + ")" +
                 actionToString(action) + "\n" + MaskSecrets(current_->body, action));
}

// Counts first and then compares, so kMaxRetry is the number of resends and not of attempts: a
// limit of 3 would allow four sends. Returns false once the limit is used up.
bool Network::Retry() {
    ++retryCount_;
    if (retryCount_ > kMaxRetry) {
        return false;
    }
    Send();
    eng::Log("Network Retry --> Count( %d )", retryCount_);
    return true;
}

// Fills in what is known before the body is read. The duplicate flag tells the callback that
// another request of the same action is still waiting, so a newer answer will follow this one.
HttpResultData Network::getResultData(HttpRequestData* request, const eng::HttpResponse& response) {
    HttpResultData result;
    result.action = stringToAction(response.tag.c_str());
    result.responseCode = static_cast<int>(response.status);
    for (const std::unique_ptr<HttpRequestData>& queued : queue_) {
        if (queued->action == request->action) {
            result.isDuplicateQueued = true;
            break;
        }
    }
    return result;
}

void Network::RequestCallback(const eng::HttpResponse& response) {
    if (!current_) {
        return;  // nothing is waiting for an answer
    }
    HttpResultData result = getResultData(current_.get(), response);
    // The client reports success only for a whole answer with a status of
    // 200-299; anything else is a transport failure and is resent.
    const bool ok = response.succeeded && response.status >= 200 && response.status <= 299;
    // An answer that arrives whole but is not JSON also takes this branch: it is reported as
    // NotJson and not resent.
    if (ok) {
        result.body = getStringToBuffer(&response.body);
        Decoding(result);
        LogResult(result);
    } else {
        std::string error = response.error;
        if (error.empty()) {
            error = "HTTP status " + std::to_string(response.status);
        }
        result.errorText = error;
        eng::Log("XXX--- HTTP FAIL ------ \n%s", error.c_str());
        // Resends at once. current_ stays in place, so the next answer is matched to the same
        // request.
        result.isRetrying = Retry();
    }
    if (result.isRetrying) {
        return;  // the resend's answer comes back here
    }
    retryCount_ = 0;
    Finish(std::move(result));
}

// Ends the current request, whether it was answered, gave up or was never sent. current_ must be
// set, since the request is used without a test.
void Network::Finish(HttpResultData result) {
    // Taken out of the member first, so current_ is already empty while the callback runs, yet the
    // request and its callback live until the end.
    std::unique_ptr<HttpRequestData> request = std::move(current_);
    // The callback may queue, clear the queue or switch scenes; the next
    // request leaves at a later frame.
    if (request->callback && Document::getInstance()->getCurrentSceneType() == request->sceneType) {
        // Runs only if the scene type that asked is still the current one; otherwise the answer is
        // dropped, as its callback belongs to a scene that was left.
        request->callback(result);
    }
    // Releases the callback and all it captured before the queue is opened again.
    request.reset();
    ready_ = true;
}

void Network::LogResult(const HttpResultData& result) const {
    // Prefers the request's own number, because the result's action is -1 when the tag has no
    // entry in the table.
    const int action = current_ ? current_->action : result.action;
    std::string line =
        "<<<--- HTTP RESULT ----- (" + std::to_string(action) + ")" + actionToString(action);
    // A longer answer is logged by its heading alone.
    if (result.body.size() <= kMaxLoggedAnswer) {
        line += "\n" + MaskSecrets(result.body, action);
    }
    eng::LogText(line);
}

bool Network::Encoding(HttpRequestData* request) {
    return JSONHelper::getInstance()->Encode(*request);
}

// Parses into the codec's single document, which replaces the previous answer, and then lets the
// codec apply it. The result code is read first, because it decides whether the rest is applied.
void Network::Decoding(HttpResultData& result) {
    JSONHelper* codec = JSONHelper::getInstance();
    rapidjson::Document& document = codec->document;
    // Iterative parsing: a deeply nested answer cannot exhaust the stack.
    document.Parse<datafile::kParseFlags>(result.body.data(), result.body.size());
    if (document.HasParseError()) {
        // Leaves an empty object in place of the failed parse, so later member lookups work on an
        // object. An empty body ends up here as well.
        document.SetObject();
        result.resultCode = ResultCode::NotJson;
        return;
    }
    result.resultCode = codec->DecodeResultCode();
    // With these two codes the answer's data is not applied; the callback still receives the code.
    if (result.resultCode == ResultCode::NoApply24 || result.resultCode == ResultCode::NoApply25) {
        return;
    }
    // Each action has its own condition for applying the data. When it does not hold, the result
    // keeps its code and body but the codec's Decode is skipped.
    if (JSONHelper::ConditionHolds(JSONHelper::DecodeCondition(result.action), result)) {
        codec->Decode(result);
    }
}
