#pragma once
// The shell tests' resource module: the image toolbar's pictures and the message box's strings.
#define IDB_TB_NORMAL 701
#define IDB_TB_DISABLED 702
#define IDB_TB_HOT 703
#define IDB_TB_CHECKED 704
#define IDB_TB_PRESSED 705
#define IDB_TB_BACKGROUND 706
#define IDB_TB_NORMAL_2X 711
#define IDB_TB_BACKGROUND_2X 716
