// Controller methods that need the money and stamina rules of the game state;
// the game-rules work fills them in.
#include "app/document.h"

void Document::CalLocalPush() {}

bool Document::IsPopupPurchaseShow() {
    return false;
}
