#pragma once
// Server actions: their numbers and names, the fixed action sets, and the two
// records that travel between the request queue and the code that asks.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/number.h"

// The numbers of the server's actions. 2, 3, 5, 6, 27, 31 and 41 are unused
// and never sent.
namespace ServerAction {
enum : int {
    Version_Check = 1,
    Login = 4,
    Get_Userdata = 7,
    Get_Eventdata = 8,
    Update_User = 9,
    Upgrade_Money_Lv = 10,
    Upgrade_Touch_Lv = 11,
    Stage_Clear = 12,
    Change_Cur_Stage = 13,
    Upgrade_Mastery_Lv = 14,
    Change_Character_Place = 15,
    Skill_Use = 16,
    Change_Weapon = 17,
    Daily_Quest_Reward = 18,
    Random_Box_Open = 19,
    Get_Postdata = 20,
    Post_Reward = 21,
    Add_Cash = 22,
    Add_Character_Stone = 23,
    Add_Weapon_Stone = 24,
    Upgrade_Character = 25,
    Upgrade_Weapon = 26,
    Money_Fill = 28,
    Exchange_Coin = 29,
    Get_Resource_List = 30,
    Start_World = 32,
    World_Clear = 33,
    Get_MineData = 34,
    World_StageFail = 35,
    Mine_Data_Update = 36,
    Mine_Open = 37,
    Mine_Reward = 38,
    Mine_Place = 39,
    Wakeup_Character = 40,
    Fairy_Shop_Open = 42,
    Get_Shop_Data = 43,
    Reset_Shop_List = 44,
    Purchase_Shop_List = 45,
    Tutorial_Progress = 46,
    World_Ticket_Use = 47,
    Buy_Stamina = 48,
    Get_World_Data = 49,
    Reward_World = 50,
    Event_Push_OnOff = 51,
    Get_InappOtpKey = 52,
    Reward_InappBuy = 53,
    Restore_InappBuy = 54,
    Change_Native_Login = 55,
    Rebirth = 56,
    Random_Statue_Open = 57,
    Statue_Remove = 58,
    Statue_Upgrade = 59,
    Worldboss_Result = 60,
    Get_Ranking = 61,
    Start_Worldboss = 62,
    Get_Ranker = 63,
    Get_Worldboss_Reward = 64,
    Change_NickName = 65,
    Get_Ranker_Medal = 66,
    Get_Ranking_Medal = 67,
    Get_Ranker_Yesterday = 68,
};
}  // namespace ServerAction

// The server's "result" values the client acts on.
namespace ResultCode {
enum : int {
    Success = 0,
    LoginBlocked = 1,
    NoApply24 = 24,
    NoApply25 = 25,
    AlreadyGranted = 26,
    NotJson = 1000,
    PurchaseFailed = 1001,
};
}  // namespace ResultCode

// One entry of the mine update sent with "Mine_Data_Update".
struct MineServerData {
    int mine = 0;       // mine number
    int levels = 0;     // levels gained
    Number hp;          // new HP
};

// The arguments of a queued action. Most actions carry ints; 52, 53, 54, 55
// and 65 carry texts; 51 and 62 one flag; 36 mine entries.
struct HttpPayload {
    std::vector<int> ints;
    std::vector<std::string> texts;
    std::vector<bool> flags;
    std::vector<MineServerData> mines;
};

struct HttpResultData {
    int action = -1;
    int responseCode = 0;
    // Present only when the HTTP exchange failed; callers test success by
    // its absence.
    std::optional<std::string> errorText;
    bool isDuplicateQueued = false;
    int resultCode = 0;
    std::string body;
    bool isRetrying = false;
};

using HttpCallback = std::function<void(HttpResultData)>;

struct HttpRequestData {
    int action = -1;
    HttpCallback callback;
    std::string body;
    int sceneType = -1;
    std::unique_ptr<HttpPayload> payload;  // null for actions without arguments
};
