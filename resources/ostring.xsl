<?xml version="1.0" encoding="UTF-8"?>
<!--
  Cadena original of a CFDI 3.2 document.

  The sealer writes "|" + the output of this stylesheet + "||". The tax authority's cadena is
  "||v1|v2|...|vn||", so the output here is every value preceded by one "|" and nothing more:
  "|v1|v2|...|vn". A document whose root is not cfdi:Comprobante gives an empty output, which
  the sealer turns into "|||", what the authority's chain gives for such a document too.

  Every value is written by one of two templates:
  - "value": always written, empty when its node is missing;
  - "optional": written only when its node is present, even when it is empty.
  The text written is the node's string value with its whitespace collapsed (normalize-space):
  leading and trailing blanks dropped, every inner run of blanks, tabs and line breaks made one blank.
  When a select names several nodes, the first in document order gives the value.

  Order: the Comprobante's attributes, Emisor (with DomicilioFiscal, ExpedidoEn and each
  RegimenFiscal), Receptor (with Domicilio), each Concepto (with its customs data, including those of
  its Parte elements, its CuentaPredial and its ComplementoConcepto), Impuestos (retentions, their
  total, transfers, their total) and the children of Complemento in document order.

  Complements with values of their own: local taxes (implocal), fiscal legends (leyendasFisc),
  retail (detallista) and donee (donat 1.1). The stamp (tfd:TimbreFiscalDigital) adds nothing: like
  any element without a template here it falls to the built-in rules, which copy only text content,
  and the stamp is an empty element. Attributes of a Parte are not part of the chain; only the
  customs data inside it are.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:cfdi="http://www.sat.gob.mx/cfd/3"
    xmlns:implocal="http://www.sat.gob.mx/implocal"
    xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales"
    xmlns:detallista="http://www.sat.gob.mx/detallista"
    xmlns:donat="http://www.sat.gob.mx/donat">

  <xsl:output method="text" encoding="UTF-8" indent="no"/>

  <!-- Value writers -->

  <xsl:template name="value">
    <xsl:param name="node"/>
    <xsl:text>|</xsl:text>
    <xsl:value-of select="normalize-space(string($node))"/>
  </xsl:template>

  <xsl:template name="optional">
    <xsl:param name="node"/>
    <xsl:if test="$node">
      <xsl:call-template name="value">
        <xsl:with-param name="node" select="$node"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- Only the Comprobante counts; anything else at the top gives no values. Applied to the
       Comprobante element itself instead of the document, the next template starts directly. -->
  <xsl:template match="/">
    <xsl:apply-templates select="cfdi:Comprobante"/>
  </xsl:template>

  <!-- Comprobante -->

  <xsl:template match="cfdi:Comprobante">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@version"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@fecha"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@tipoDeComprobante"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@formaDePago"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@condicionesDePago"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@subTotal"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@descuento"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@TipoCambio"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@Moneda"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@total"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@metodoDePago"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@LugarExpedicion"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@NumCtaPago"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@FolioFiscalOrig"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@SerieFolioFiscalOrig"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@FechaFolioFiscalOrig"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@MontoFolioFiscalOrig"/></xsl:call-template>
    <xsl:apply-templates select="cfdi:Emisor"/>
    <xsl:apply-templates select="cfdi:Receptor"/>
    <xsl:apply-templates select="cfdi:Conceptos"/>
    <xsl:apply-templates select="cfdi:Impuestos"/>
    <xsl:apply-templates select="cfdi:Complemento"/>
  </xsl:template>

  <!-- Issuer and receiver -->

  <xsl:template match="cfdi:Emisor">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@rfc"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@nombre"/></xsl:call-template>
    <xsl:apply-templates select="cfdi:DomicilioFiscal"/>
    <xsl:if test="cfdi:ExpedidoEn">
      <xsl:call-template name="address"><xsl:with-param name="node" select="cfdi:ExpedidoEn"/></xsl:call-template>
    </xsl:if>
    <xsl:for-each select="cfdi:RegimenFiscal">
      <xsl:call-template name="value"><xsl:with-param name="node" select="@Regimen"/></xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <xsl:template match="cfdi:Receptor">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@rfc"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@nombre"/></xsl:call-template>
    <xsl:if test="cfdi:Domicilio">
      <xsl:call-template name="address"><xsl:with-param name="node" select="cfdi:Domicilio"/></xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- The issuer's fiscal address: street, municipality, state, country and postal code required. -->
  <xsl:template match="cfdi:DomicilioFiscal">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@calle"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@noExterior"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@noInterior"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@colonia"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@localidad"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@referencia"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@municipio"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@estado"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@pais"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@codigoPostal"/></xsl:call-template>
  </xsl:template>

  <!-- ExpedidoEn and the receiver's Domicilio: only the country is required. -->
  <xsl:template name="address">
    <xsl:param name="node"/>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@calle"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@noExterior"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@noInterior"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@colonia"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@localidad"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@referencia"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@municipio"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@estado"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="$node/@pais"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="$node/@codigoPostal"/></xsl:call-template>
  </xsl:template>

  <!-- Concepts -->

  <xsl:template match="cfdi:Conceptos">
    <xsl:apply-templates select="cfdi:Concepto"/>
  </xsl:template>

  <xsl:template match="cfdi:Concepto">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@cantidad"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@unidad"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@noIdentificacion"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@descripcion"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@valorUnitario"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@importe"/></xsl:call-template>
    <!-- customs data at any depth: the concept's own and those of its parts -->
    <xsl:apply-templates select=".//cfdi:InformacionAduanera"/>
    <xsl:apply-templates select="cfdi:CuentaPredial"/>
    <xsl:apply-templates select="cfdi:ComplementoConcepto"/>
  </xsl:template>

  <xsl:template match="cfdi:InformacionAduanera">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@numero"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@fecha"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@aduana"/></xsl:call-template>
  </xsl:template>

  <xsl:template match="cfdi:CuentaPredial">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@numero"/></xsl:call-template>
  </xsl:template>

  <xsl:template match="cfdi:ComplementoConcepto">
    <xsl:apply-templates select="*"/>
  </xsl:template>

  <!-- Taxes: each retention, their total, each transfer, their total. -->

  <xsl:template match="cfdi:Impuestos">
    <xsl:apply-templates select="cfdi:Retenciones/cfdi:Retencion"/>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@totalImpuestosRetenidos"/></xsl:call-template>
    <xsl:apply-templates select="cfdi:Traslados/cfdi:Traslado"/>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@totalImpuestosTrasladados"/></xsl:call-template>
  </xsl:template>

  <xsl:template match="cfdi:Retencion">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@impuesto"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@importe"/></xsl:call-template>
  </xsl:template>

  <xsl:template match="cfdi:Traslado">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@impuesto"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@tasa"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@importe"/></xsl:call-template>
  </xsl:template>

  <!-- Complements, each in document order. -->

  <xsl:template match="cfdi:Complemento">
    <xsl:apply-templates select="*"/>
  </xsl:template>

  <!-- Local taxes: version and both totals, then each retention and each transfer. -->
  <xsl:template match="implocal:ImpuestosLocales">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@version"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@TotaldeRetenciones"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@TotaldeTraslados"/></xsl:call-template>
    <xsl:for-each select="implocal:RetencionesLocales">
      <xsl:call-template name="value"><xsl:with-param name="node" select="@ImpLocRetenido"/></xsl:call-template>
      <xsl:call-template name="value"><xsl:with-param name="node" select="@TasadeRetencion"/></xsl:call-template>
      <xsl:call-template name="value"><xsl:with-param name="node" select="@Importe"/></xsl:call-template>
    </xsl:for-each>
    <xsl:for-each select="implocal:TrasladosLocales">
      <xsl:call-template name="value"><xsl:with-param name="node" select="@ImpLocTrasladado"/></xsl:call-template>
      <xsl:call-template name="value"><xsl:with-param name="node" select="@TasadeTraslado"/></xsl:call-template>
      <xsl:call-template name="value"><xsl:with-param name="node" select="@Importe"/></xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <!-- Fiscal legends: version, then each legend. -->
  <xsl:template match="leyendasFisc:LeyendasFiscales">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@version"/></xsl:call-template>
    <xsl:apply-templates select="leyendasFisc:Leyenda"/>
  </xsl:template>

  <xsl:template match="leyendasFisc:Leyenda">
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@disposicionFiscal"/></xsl:call-template>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="@norma"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@textoLeyenda"/></xsl:call-template>
  </xsl:template>

  <!-- Retail complement: its values are element texts, not attributes. -->
  <xsl:template match="detallista:detallista">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@documentStructureVersion"/></xsl:call-template>
    <xsl:for-each select="detallista:orderIdentification/detallista:referenceIdentification">
      <xsl:call-template name="value"><xsl:with-param name="node" select="."/></xsl:call-template>
    </xsl:for-each>
    <xsl:call-template name="optional"><xsl:with-param name="node" select="detallista:orderIdentification/detallista:ReferenceDate"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="detallista:buyer/detallista:gln"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="detallista:seller/detallista:gln"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="detallista:seller/detallista:alternatePartyIdentification"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="detallista:totalAmount/detallista:Amount"/></xsl:call-template>
    <!-- every allowance's service type, then every allowance's amount -->
    <xsl:for-each select="detallista:TotalAllowanceCharge/detallista:specialServicesType">
      <xsl:call-template name="value"><xsl:with-param name="node" select="."/></xsl:call-template>
    </xsl:for-each>
    <xsl:for-each select="detallista:TotalAllowanceCharge/detallista:Amount">
      <xsl:call-template name="value"><xsl:with-param name="node" select="."/></xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <!-- Donee 1.1: version, authorisation number and date, legend. -->
  <xsl:template match="donat:Donatarias">
    <xsl:call-template name="value"><xsl:with-param name="node" select="@version"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@noAutorizacion"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@fechaAutorizacion"/></xsl:call-template>
    <xsl:call-template name="value"><xsl:with-param name="node" select="@leyenda"/></xsl:call-template>
  </xsl:template>

</xsl:stylesheet>
