#include "testsupport.h"
class Test_X : public QObject { Q_OBJECT };
NORVALE_TEST_MAIN(Test_X)
#include "tst_layout.moc"
