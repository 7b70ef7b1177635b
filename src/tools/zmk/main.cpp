#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "zmk: not implemented yet\n");
    return 2;
}
