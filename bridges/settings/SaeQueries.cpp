/*
 * Builds the five SAE 3.0 queries for a company number. The table names carry that number, and the
 * sale and customer keys stay as whole-literal placeholders, which BindPlaceholders turns into
 * markers.
 */
#include "SaeQueries.h"

SaeQueries GenerateSaeQueries(int company) {
    const std::string n = std::to_string(company);
    // Example: company 5 gives "05", with tables FA0TY5 and INVE05; company 12 gives "12", with
    // FAYT12 and INVE12.
    const std::string nn = company < 10 ? "0" + n : n;
    // Company 9 is the last to take the "FA0TY" prefix; from 10 on the prefix is "FAYT", followed
    // by the unpadded number.
    const std::string t = (company <= 9 ? "FA0TY" : "FAYT") + n;
    const std::string inve = "INVE" + nn;

    SaeQueries q;
    q.Venta = "select cve_doc,(can_tot) as subtotal,(des_tot) as descuento,"
              "(can_tot-des_tot+imp_tot1+imp_tot4)as total,(imp_tot1)as TIEPS,(imp_tot4)as TIVA, "
              "FECHA_DOC, FECHA_VEN, TIP_DOC from FACT" +
              nn + " where ((TRIM(cve_doc) = '$IDVENTA$')and(tip_doc='$IDDOC$'))";
    q.Imp = "select (prec*cant)as PRECIO,(desc1)as DESCUENTO,(impu1)as IEPS,(impu4)as IVA from " + t +
            " where ((TRIM(cve_doc) ='$IDVENTA$')and(tip_doc='$IDDOC$')) ";
    q.Detalle = "select (" + t + ".cve_art)as ID, (" + inve + ".uni_med)as UNIDAD, (" + inve +
                ".descr)as DESCRIP,(" + t + ".cant)as CANTIDAD,(" + t + ".prec)as PRECIO,(" + t + ".prec*" +
                t + ".cant)as IMPORTE,('T')as IVA,(" + t + ".impu4)as TIVA,(IMPU1)as TIEPS from " + t + "," +
                inve + " " + " where ((" + t + ".cve_art=" + inve + ".clv_art)and(TRIM(" + t +
                ".cve_doc) = '$IDVENTA$')and(" + t + ".tip_doc='$IDDOC$')) ";
    q.Cliente = "select rfc,razon,mail from dbclientes where rfc ='$IDCLIENTE$'";
    q.DFiscal = "select (direccion)as calle,(noe)as next,(noi)as nint,(colonia)as COL,cp,(loc)as LOCALIDAD,"
                "(mun)as muni,edo,pais from dbclientes where rfc = '$IDCLIENTE$'";
    return q;
}
