#!/usr/bin/env python3
"""Writes the form page definitions of the trading and system-login pages (XML property lists) into the
brand bundle's plist folder. Each definition is an array of tables; a table has a
"tableproperty" string and a "tablelist" of rows; a row has an "Image" name and an
"itemarray" of controls, each an "itemtype" and an "itemproperty" string."""
import os
import plistlib
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "WKVN_iphone.bundle", "plist")

FORM = "radius=6|layout=1|gridline=1|gridcolor=58,60,66|"
BUTTONS = "radius=0|gridline=0|backgroundcolor=clearcolor|"
EDIT = "rect=,,,32|font=15|cornerradius=3|"
COMBO = "rect=,,,32|font=15|cornerradius=3|"


def label(text, width=78):
    return {"itemtype": "qzrlabel", "itemproperty": f"text={text}|rect=10,,{width},|font=15|textcolor=200,203,210|"}


def value_label(tag, width="65%"):
    return {"itemtype": "qzrlabel", "itemproperty": f"tag={tag}|rect=,,{width},|font=15|textcolor=255,255,255|"}


def edit(tag, placeholder, extra=""):
    return {"itemtype": "qzredit", "itemproperty": f"tag={tag}|placeholder={placeholder}|{EDIT}{extra}"}


def combo(tag, placeholder, extra=""):
    return {"itemtype": "qzrcombox", "itemproperty": f"tag={tag}|placeholder={placeholder}|{COMBO}{extra}"}


def button(tag, title, extra):
    return {"itemtype": "qzrbutton", "itemproperty": f"tag={tag}|title={title}|type=custom|{extra}"}


def row(name, *items, show=None):
    entry = {"Image": name, "itemarray": list(items)}
    if show is not None:
        entry["Show"] = show
    return entry


def table(prop, *rows):
    return {"tableproperty": prop, "tablelist": list(rows)}


def big_button(tag, title, colour):
    return button(tag, title, f"rect=10,,100%,42|backcolor={colour}|textcolor=255,255,255|radius=4|font=18|")


def step_button(tag, title):
    return button(tag, title, "rect=,,30,32|backcolor=58,60,66|textcolor=255,255,255|radius=3|font=20|")


def trade_login():
    # One table: a row shown or hidden later (the communication password) moves the rows
    # after it, buttons included (a form does not move its later tables).
    return [
        table(FORM,
              row("QZRZHLX", label("账户类型"), combo(1001, "请选择账户类型", "title=账户类型|")),
              row("QZRZJZH", label("资金账号"),
                  combo(1000, "请输入资金账号", "type=listedit|keyboardtype=number|textlen=20|title=资金账号|dropdelete=1|checkdata=1|")),
              row("QZRJYMM", label("交易密码"), edit(2000, "请输入交易密码", "password=1|checkdata=1|keyboardtype=number|maxlen=16|")),
              row("QZRTXMM", label("通讯密码"), edit(2001, "输入通讯密码", "password=1|keyboardtype=chinese|"), show="0"),
              row("QZRTXMMSZ", {"itemtype": "qzrcheckbox",
                                "itemproperty": "tag=5000|title=使用通讯密码|rect=10,,200,30|font=14|textcolor=200,203,210|"}),
              row("QZRDL", big_button(4000, "登 录", "218,48,48")),
              row("QZRKH", button(4001, "没有账号？在线开户", "rect=10,,100%,30|textcolor=90,160,255|font=14|"))),
    ]


def add_account():
    # One table, for the same reason as the login form.
    return [
        table(FORM,
              row("QZRZQGS", label("证券公司"), combo(5000, "请选择证券公司", "title=证券公司|")),
              row("QZRYYB", label("营 业 部"), combo(1000, "请选择营业部", "title=营业部|")),
              row("QZRZHLX", label("账号类型"), combo(2000, "请选择账号类型", "title=账号类型|")),
              row("QZRZJZH", label("资金账号"), edit(3000, "请输入资金账号", "keyboardtype=number|maxlen=20|")),
              row("QZRJYMM", label("交易密码"), edit(4000, "请输入交易密码", "password=1|keyboardtype=number|maxlen=16|")),
              row("QZRTXMM", label("通讯密码"), edit(4001, "请输入通讯密码", "password=1|keyboardtype=chinese|"), show="0"),
              row("QZRTJ", big_button(6000, "添加账号", "218,48,48"))),
    ]


def buy_sell(buy):
    side = "买入" if buy else "卖出"
    colour = "218,48,48" if buy else "40,140,230"
    most = "最大可买" if buy else "最大可卖"
    return [
        table(FORM,
              row("QZRGDZH", label("股东账号"), combo(1000, "请选择股东账号", "title=股东账号|")),
              row("QZRZQDM", label("证券代码"), edit(2000, "请输入证券代码", "keyboardtype=number|maxlen=6|checkdata=1|")),
              row("QZRZQMC", label("证券名称"), value_label(3000, "35%"), button(4998, "--", "rect=,,90,30|textcolor=255,90,90|textalignment=right|")),
              row("QZRJGLX", label("报价方式"), combo(1001, "限价委托", "title=报价方式|")),
              row("QZRWTJG", label("委托价格"), step_button(8000, "－"),
                  edit(2001, "委托价格", "rect=,,100,32|type=isnumber|keyboardtype=number|checkdata=1|textalignment=center|"),
                  step_button(8001, "＋")),
              row("QZRKYZJ", label("可用资金"), button(5000, "--", "rect=,,60%,30|textcolor=255,255,255|textalignment=left|")),
              row("QZRZDSL", label(most), button(5001, "--", "rect=,,60%,30|textcolor=255,180,60|textalignment=left|")),
              row("QZRWTSL", label(f"{side}数量"), step_button(9000, "－"),
                  edit(2002, f"{side}数量", "rect=,,100,32|keyboardtype=numberonly|checkdata=1|textalignment=center|"),
                  step_button(9001, "＋"))),
        table(BUTTONS, row("QZRXD", big_button(5030, side, colour))),
    ]


def quote_row(name, title, price_tag, volume_tag):
    return row(name, label(title, 36),
               button(price_tag, "--", "rect=,,40%,30|textcolor=255,90,90|textalignment=right|font=15|"),
               button(volume_tag, "--", "rect=,,30%,30|textcolor=255,180,60|textalignment=right|font=15|"))


def buy_sell_tablet(buy):
    form, buttons = buy_sell(buy)
    # The order form on the left (the order button as its last row), the price levels beside it.
    rows = [r for r in form["tablelist"] if r["Image"] != "QZRZQMC"]
    rows.insert(2, row("QZRZQMC", label("证券名称"), value_label(3000)))
    rows.append(buttons["tablelist"][0])
    form = table("radius=6|gridline=1|gridcolor=58,60,66|rect=,,62%,", *rows)
    sells = [quote_row(f"QZRSELL{n}", f"卖{'一二三四五'[n - 1]}", 5003 + n, 5016 + n) for n in range(5, 0, -1)]
    last = row("QZRZXJ", label("最新", 36), button(4998, "--", "rect=,,40%,30|textcolor=255,255,255|textalignment=right|font=16|"),
               button(4999, "--", "rect=,,30%,30|textcolor=200,203,210|textalignment=right|font=15|"))
    buys = [quote_row(f"QZRBUY{n}", f"买{'一二三四五'[n - 1]}", 5008 + n, 5021 + n) for n in range(1, 6)]
    quote = table("radius=6|gridline=1|gridcolor=58,60,66|autocalcul=0|rect=8,,96%,", *sells, last, *buys)
    return [form, quote]


def bank(direction):
    title = {"bank": "银行转证券", "dealer": "证券转银行"}[direction]
    return [
        table(FORM,
              row("QZRBZ", label("币    种"), combo(1000, "人民币", "title=币种|listvalue=人民币,港币,美元|listdata=0,1,2|")),
              row("QZRYH", label("转账银行"), combo(1001, "请选择银行", "title=银行|")),
              row("QZRZJZH", label("资金账号"), value_label(3001)),
              row("QZRKYJE", label("可用金额"), value_label(3000)),
              row("QZRZZJE", label("转账金额"), edit(2000, "请输入转账金额", "type=isnumber|keyboardtype=number|checkdata=1|")),
              row("QZRYHMM", label("银行密码"), edit(2001, "请输入银行密码", "password=1|keyboardtype=number|maxlen=6|")),
              row("QZRZJMM", label("资金密码"), edit(2002, "请输入资金密码", "password=1|keyboardtype=number|"), show="0")),
        table(BUTTONS, row("QZRQD", big_button(4000, f"确 定 ({title})", "218,48,48"))),
    ]


def bank_money():
    # The bank balance: currency and bank, the passwords the bank's flag asks for; no amount.
    return [
        table(FORM,
              row("QZRBZ", label("币    种"), combo(1000, "人民币", "title=币种|")),
              row("QZRYH", label("查询银行"), combo(1001, "请选择银行", "title=银行|")),
              row("QZRZJZH", label("资金账号"), value_label(3001)),
              row("QZRKYJE", label("可用金额"), value_label(3000)),
              row("QZRYHMM", label("银行密码"), edit(2001, "请输入银行密码", "password=1|keyboardtype=number|maxlen=6|")),
              row("QZRZJMM", label("资金密码"), edit(2002, "请输入资金密码", "password=1|keyboardtype=number|"), show="0")),
        table(BUTTONS, row("QZRQD", big_button(4000, "确 定 (查询余额)", "218,48,48"))),
    ]


def bank_between_accounts():
    # Between two fund accounts of one customer: the paying account (1003) with its available
    # amount, the receiving account (1002), the amount and the funds password.
    return [
        table(FORM,
              row("QZRBZ", label("币    种"), combo(1000, "人民币", "title=币种|")),
              row("QZRZCZH", label("转出账号"), combo(1003, "请选择转出账号", "title=转出账号|")),
              row("QZRKYJE", label("可用金额"), value_label(3000)),
              row("QZRZRZH", label("转入账号"), combo(1002, "请选择转入账号", "title=转入账号|")),
              row("QZRZZJE", label("转账金额"), edit(2000, "请输入转账金额", "type=isnumber|keyboardtype=number|checkdata=1|")),
              row("QZRZJMM", label("资金密码"), edit(2002, "请输入资金密码", "password=1|keyboardtype=number|"))),
        table(BUTTONS, row("QZRQD", big_button(4000, "确 定 (资金内转)", "218,48,48"))),
    ]


def user_regist():
    # The mobile-number login in 150 points: compact rows. The user-type segment is placed by
    # the form's view in the first row; the code button over the right end of the number.
    form = "radius=6|layout=1|gridline=1|gridcolor=58,60,66|cellheight=28|"
    small = "rect=,,,24|font=14|cornerradius=3|"

    def small_label(text, width=66):
        return {"itemtype": "qzrlabel", "itemproperty": f"text={text}|rect=10,,{width},|font=14|textcolor=200,203,210|"}

    def small_edit(tag, placeholder, extra):
        return {"itemtype": "qzredit", "itemproperty": f"tag={tag}|placeholder={placeholder}|{small}{extra}"}

    # One table: the password row shown for password users moves the buttons down.
    return [
        table(form,
              row("QZRYHLX", small_label("用户类型")),
              row("QZRSJHM", small_label("手机号码"), small_edit(2000, "请输入手机号码", "keyboardtype=number|maxlen=11|")),
              row("QZRYZM", small_label("验 证 码"), small_edit(2001, "验证码或登录密码", "password=1|maxlen=16|")),
              row("QZRMM", small_label("密码用户请在上栏输入登录密码", 300), show="0"),
              row("QZRDL", button(4000, "登 录", "rect=10,,45%,24|backcolor=218,48,48|textcolor=255,255,255|radius=4|font=15|"),
                  button(4001, "取 消", "rect=,,45%,24|backcolor=58,60,66|textcolor=255,255,255|radius=4|font=15|"))),
    ]


def send_to_friend():
    return [
        table(FORM,
              row("QZRHYSJ", label("好友手机"), edit(3000, "请输入好友手机号码", "keyboardtype=number|maxlen=20|")),
              row("QZRTXL", label("通讯录"), combo(3001, "从通讯录选择", "title=通讯录|"))),
        table(BUTTONS, row("QZRFS", big_button(6000, "发送推荐短信", "218,48,48")),
              row("QZRDQ", button(6001, "读取通讯录", "rect=10,,100%,32|textcolor=90,160,255|font=15|"))),
    ]


def send_msg_setting():
    colour = "40,140,230"
    return [
        table(BUTTONS,
              row("QZRDX1", big_button(4000, "发送到 服务号码一", colour)),
              row("QZRDX2", big_button(4001, "发送到 服务号码二", colour)),
              row("QZRDX3", big_button(4002, "发送到 服务号码三", colour))),
    ]


def setting_label(text):
    return label(text, 104)


def checkbox(tag, title):
    return {"itemtype": "qzrcheckbox", "itemproperty": f"tag={tag}|title={title}|rect=10,,260,30|font=15|textcolor=200,203,210|"}


def interval_row():
    return row("QZRSXJG", setting_label("刷新间隔(秒)"), combo(3000, "请选择刷新间隔", "title=刷新间隔|"))


def chart_rows():
    number = "keyboardtype=number|maxlen=4|"
    return [
        row("QZRKXCQ", checkbox(7000, "K线除权")),
        row("QZRZDYR", setting_label("自定义日线(天)"), edit(2000, "1-999", number)),
        row("QZRZDYF", setting_label("自定义分钟(分)"), edit(2001, "1-999", number)),
        row("QZRJXGS", setting_label("均线个数"), edit(2002, "1-5", number)),
        row("QZRCXJG", setting_label("查询间隔(天)"), edit(2005, "1-3650", number)),
    ]


def system_setting():
    return [
        table(FORM, interval_row(),
              row("QZRKJMM", setting_label("快捷买卖账户"), combo(3001, "请选择账户类型", "title=快捷买卖账户|")),
              *chart_rows()),
        table(BUTTONS, row("QZRBC", big_button(5000, "保 存", "218,48,48"))),
    ]


def server_setting():
    return [
        table(FORM,
              row("QZRGDFW", checkbox(7000, "固定服务器(连接失败时不切换)")),
              row("QZRJYDZ", setting_label("交易地址"), combo(3000, "请选择交易地址", "title=交易地址|")),
              row("QZRJYDK", setting_label("交易端口"), combo(3001, "请选择交易端口", "title=交易端口|")),
              row("QZRHQDZ", setting_label("行情地址"), combo(3002, "与交易地址相同", "title=行情地址|")),
              row("QZRHQDK", setting_label("行情端口"), combo(3003, "与交易端口相同", "title=行情端口|"))),
        table(BUTTONS, row("QZRSZ", big_button(4000, "设 置", "218,48,48"))),
    ]


def hq_setting():
    return [table(FORM, interval_row())]


def hq_kline_setting():
    return [
        table(FORM, interval_row(), *chart_rows()),
        table(BUTTONS, row("QZRBC", big_button(5000, "保 存", "218,48,48"))),
    ]


DEFINITIONS = {
    "qzrUITradeLogin": trade_login(),
    "qzrUIAddAccount": add_account(),
    "qzrUITradeBuyStock_NewVersion": buy_sell(True),
    "qzrUITradeSaleStock_NewVersion": buy_sell(False),
    "qzrUITradeBuyStock_NewVersion_ipad": buy_sell_tablet(True),
    "qzrUITradeSaleStock_NewVersion_ipad": buy_sell_tablet(False),
    "qzrUITradeBankDealer_NewVersion": bank("bank"),
    "qzrUITradeDealerBank_NewVersion": bank("dealer"),
    "qzrUITradeBankMoney_NewVersion": bank_money(),
    "qzrUITradeBankNeiZhuan_NewVersion": bank_between_accounts(),
    "qzrUIUserRegist": user_regist(),
    "qzrUISendToFriend": send_to_friend(),
    "qzrUISendMsgSetting": send_msg_setting(),
    "qzrUISystemSetting": system_setting(),
    "qzrUIServerSetting": server_setting(),
    "qzrUIHQSetting": hq_setting(),
    "qzrUIHQKLineSetting": hq_kline_setting(),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, tables in DEFINITIONS.items():
        with open(os.path.join(OUT, name + ".plist"), "wb") as f:
            plistlib.dump(tables, f)
    return 0


if __name__ == "__main__":
    from usage import answer_help
    answer_help(__doc__)
    sys.exit(main())
