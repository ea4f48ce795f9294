// Console keyboard input through DOS.
#pragma once

namespace rt {

int kbhit();   // a key is waiting
int getch();   // next key without echo; an extended key comes as 0, then its scan code
int getche();  // as getch, echoing the character

}  // namespace rt
