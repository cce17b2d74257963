#pragma once
// Resource ids of the test executable's module.
#define IDS_GREETING 101
#define IDS_ACCENTED 102
#define IDR_CONTEXT 201
#define IDR_BADLEVELS 202
#define IDR_ACCEL 301
#define IDD_SAMPLE 401
#define IDB_TOOLBAR 501
#define IDC_TESTCROSS 502
#define IDI_TESTICON 503
#define IDB_NOTPNG 504
#define IDB_RUNS 505
#define IDB_PNG 506
#define IDB_BADRUNS_FIRST 507 // 507 to 513: runs that do not make a picture
#define IDB_BADRUNS_LAST 513
#define ID_CMD_COPY 32862
#define ID_CMD_PASTE 32861
#define ID_CMD_ZOOMIN 32769
#define ID_CMD_ZOOMOUT 32768
#define ID_CMD_PLAY 32798
#define ID_CMD_RULE_V 32853
#define ID_CMD_RULE_H 32855
