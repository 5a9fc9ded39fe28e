/*
 * Answers --help and --version from raw argv, with no window. runInfoOption scans the arguments
 * left to right and skips the value after --home, --zt and --set. The first info option it meets
 * decides the exit code 0; otherwise the caller carries on.
 */
#include "mainwindow/cliinfo.h"

#include "core/buildinfo.h"

#include <cstdio>

// Printed as UTF-8 by runInfoOption.
QString usageText() {
    return QStringLiteral(
        "用法：jxc [--home 目录] [--zt 帐套编号] [命令]\n"
        "\n"
        "不带命令时打开 Velmar通用进销存管理系统 的窗口。\n"
        "\n"
        "命令（不打开窗口，不登录）：\n"
        "  backup 文件      把帐套一致地复制到该文件，输出文件路径（数据库服务器上的帐套用 pg_dump 备份）\n"
        "  check            只读检查帐套的帐目：每处不一致一行，最后输出“检查通过”或“发现 N 处不一致”\n"
        "                   （帐套文件损坏或不是帐套文件时退出码为 2）\n"
        "  recost           重算成本：先另存副本，再按移动平均从第一行起重算每种商品的库存台帐，使商品信息与\n"
        "                   最后一行台帐一致；输出改动的台帐行数、商品数和重算前后的库存总金额（会改变已报出的\n"
        "                   销售成本，只在 check 发现成本不一致时使用；程序运行时不能使用）\n"
        "  restore 文件     先验证该文件是完整的帐套，再用它恢复帐套（原文件保留为副本）；\n"
        "                   --set 名称或编号 指定帐套，帐目有不一致时须加 --force；数据库服务器上的帐套\n"
        "                   用 pg_restore 恢复到新建的数据库，原数据库保留\n"
        "\n"
        "选项：\n"
        "  --home 目录      用该目录作程序文件夹（帐套数据在其中的 data/）。\n"
        "                   默认：安装的程序用 $XDG_DATA_HOME/velmar-jxc（通常是 ~/.local/share/velmar-jxc），\n"
        "                   从构建目录运行时用程序所在的目录\n"
        "  --zt 帐套编号    命令作用于该编号的帐套（默认：帐套目录中的默认帐套）\n"
        "  --set 帐套       restore、check、recost 作用于该名称（restore 也可用编号）的帐套\n"
        "  --force          restore 时接受帐目有不一致的文件\n"
        "  --help           显示本说明\n"
        "  --version        显示程序版本\n"
        "\n"
        "命令失败时在标准错误输出原因，退出码为 1。\n");
}

std::optional<int> runInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--home") || a == QLatin1String("--zt") || a == QLatin1String("--set")) {
            // Skipping the value means "jxc --home --help" takes --help as the directory, and the
            // call returns no result.
            ++i;  // the option's value
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // Written as UTF-8 regardless of the local 8-bit encoding.
            std::fputs(usageText().toUtf8().constData(), stdout);
            return 0;
        } else if (a == QLatin1String("--version")) {
            std::printf("jxc %s\n", programVersion());
            return 0;
        }
    }
    // Neither option found: the caller goes on to commands or the window.
    return std::nullopt;
}
