// (placeholder)
#pragma once

// 0 from the text-entry dialog's setParam: until its OK, Cancel or close has
// been processed; the texture table's rename waits on it.
extern unsigned char end_str;
