return dofile("DATA/Common.script") + dofile("data\\common.SCRIPT"), dofile("/etc/passwd")
